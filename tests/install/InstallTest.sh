#!/usr/bin/env bash
# Installs the built program into a staging folder as `cmake --install` does
# for users, checks what a desktop and a software centre need to offer it and
# its manual page, then builds the Debian package into PACKAGE_DIR and checks
# its contents, that the program, its entry, its manual page and its changelog
# give the package's version, and that all of them, the README and the
# package's copyright file name the project's licence, LICENCE, alike.
#   InstallTest.sh BUILD_DIR EXAMPLE_COUNT LICENCE SOURCE_DIR PACKAGE_DIR
set -euo pipefail

build_dir=$1
example_count=$2
licence=$3
source_dir=$4
package_dir=$5
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || fail "$1 is missing"; }
need desktop-file-validate
need update-mime-database
need dpkg-deb
need appstreamcli
need dpkg-parsechangelog

cmake --install "$build_dir" --prefix "$stage/usr" >/dev/null

share=$stage/usr/share
program=$stage/usr/bin/orbicut
[ -x "$program" ] || fail "no program in bin/"

# The software-centre entry is named by the program's id, and so is the
# desktop entry it launches.
metainfos=("$share"/metainfo/*.metainfo.xml)
[ ${#metainfos[@]} -eq 1 ] && [ -f "${metainfos[0]}" ] || fail "not one software-centre entry in share/metainfo"
metainfo=${metainfos[0]}
app_id=$(basename "$metainfo" .metainfo.xml)
appstreamcli validate --no-net "$metainfo" || fail "the software-centre entry is not valid"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the software-centre entry's id is not $app_id"
# The whole tree: the desktop entry the software-centre entry launches is there.
appstreamcli validate-tree --no-net "$stage" || fail "the software-centre entry does not fit the installed files"
grep -q '<binary>orbicut</binary>' "$metainfo" || fail "the software-centre entry does not name the command"
grep -q '<mediatype>application/x-orbicut-surface</mediatype>' "$metainfo" ||
  fail "the software-centre entry does not name the surface file type"

desktop_entry=$share/applications/$app_id.desktop
desktop-file-validate "$desktop_entry" || fail "the desktop entry is not valid"
grep -qx 'Exec=orbicut %f' "$desktop_entry" || fail "the desktop entry does not open files"
[ -s "$share/icons/hicolor/scalable/apps/orbicut.svg" ] || fail "no icon"

# The surface file type: after the database is built, *.oRb names the type
# the desktop entry opens.
# The database keeps globs in lower case: they match names in any case.
XDG_DATA_DIRS=$share update-mime-database "$share/mime" || fail "the file type does not build"
grep -qi '^application/x-orbicut-surface:\*\.oRb$' "$share/mime/globs" || fail "*.oRb is not the surface type"
grep -q 'MimeType=application/x-orbicut-surface;' "$desktop_entry" ||
  fail "the desktop entry does not take surface files"

examples=("$share"/orbicut/examples/*.oRb)
[ ${#examples[@]} -eq "$example_count" ] || fail "${#examples[@]} examples installed, not $example_count"
for example in "${examples[@]}"; do
  [ "$(head -c 7 "$example")" = OrbFile ] || fail "$example is not a surface file"
done

manual=$share/man/man1/orbicut.1.gz
bash "$(dirname "$0")/ManualPageTest.sh" "$manual" "$program" "$licence" || fail "the installed manual page does not hold"

# The installed program draws an installed example.
out=$stage/out
XDG_RUNTIME_DIR=$stage env -u DISPLAY -u QT_QPA_PLATFORM \
  "$program" --export "$out" "$share/orbicut/examples/torus.oRb" ||
  fail "the installed program cannot draw an installed example"
[ -s "$out/surface.png" ] && [ -s "$out/nodes.csv" ] || fail "the export wrote nothing"

# The Debian package holds the same files under /usr and names its libraries.
rm -rf "$package_dir"
(cd "$stage" && cpack --config "$build_dir/CPackConfig.cmake" -B "$package_dir" >/dev/null) ||
  fail "cpack could not build the package"
deb=$(ls "$package_dir"/*.deb)
contents=$(dpkg-deb -c "$deb")
doc=/usr/share/doc/orbicut
for file in ./usr/bin/orbicut ./usr/share/applications/$app_id.desktop \
            ./usr/share/metainfo/$app_id.metainfo.xml ./usr/share/man/man1/orbicut.1.gz \
            ./usr/share/mime/packages/orbicut-surface.xml ./usr/share/orbicut/examples/torus.oRb \
            ./usr/share/icons/hicolor/scalable/apps/orbicut.svg \
            .$doc/copyright .$doc/changelog.Debian.gz; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the package does not depend on Qt"
dpkg-deb -f "$deb" Depends | grep -q 'fonts-dejavu-core' || fail "the package does not depend on the figures' font"
unpacked=$stage/unpacked
dpkg-deb -x "$deb" "$unpacked"

# One version everywhere: the package's, which is the program's followed by
# the number of its Debian packaging.
version=$(dpkg-deb -f "$deb" Version)
program_version=${version%-*}
[ -n "$program_version" ] && [ "$program_version" != "$version" ] ||
  fail "the package's version '$version' is not the program's with a Debian revision"
said=$("$program" --version) || fail "orbicut --version failed"
[ "$said" = "Orbicut $program_version" ] || fail "orbicut --version says '$said', the package is $version"
release_date=$(sed -n "s|.*<release version=\"$program_version\" date=\"\([0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\)\".*|\1|p" \
               "$metainfo")
[ -n "$release_date" ] || fail "the software-centre entry has no dated release $program_version"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manual" | tail -n 1 | grep -qF "Orbicut $program_version " ||
  fail "the manual page is not of version $program_version"
# The changelog's latest entry is the package's version, of the release's day.
zcat "$unpacked$doc/changelog.Debian.gz" >"$stage/changelog" || fail "the changelog is not gzip"
changelog_version=$(dpkg-parsechangelog -l "$stage/changelog" -S Version) || fail "the changelog cannot be read"
[ "$changelog_version" = "$version" ] || fail "the changelog's latest entry is $changelog_version, the package is $version"
changelog_date=$(dpkg-parsechangelog -l "$stage/changelog" -S Date)
[ "$(date -u -d "$changelog_date" +%F)" = "$release_date" ] ||
  fail "the changelog's entry is of $changelog_date, the release of $release_date"

# One licence everywhere: the project's. The package's copyright file is in
# Debian's machine-readable format; its paragraph for all files names the
# licence and quotes the holders and the terms of LICENSE, each line of the
# terms one space in and an empty one as " .".
copyright=$unpacked$doc/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in Debian's machine-readable format"
all_files=$(awk -v RS= '/(^|\n)Files: \*(\n|$)/' "$copyright")
[ -n "$all_files" ] || fail "the copyright file has no paragraph for all files"
copyright_licence=$(sed -n 's/^License: //p' <<<"$all_files")
[ "$copyright_licence" = "$licence" ] || fail "the copyright file's licence is '$copyright_licence', not $licence"
metainfo_licence=$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' \
                   "$unpacked/usr/share/metainfo/$app_id.metainfo.xml")
[ "$metainfo_licence" = "$licence" ] || fail "the software-centre entry's licence is '$metainfo_licence', not $licence"
holders=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
grep -qxF "Copyright: $holders" <<<"$all_files" || fail "the copyright file does not name the holders $holders"
quoted_terms=$(awk '/^License: / { inside = 1; next } inside && /^ / { print; next } { inside = 0 }' <<<"$all_files" |
               sed -E 's/^ \.$//; s/^ ([^ ])/\1/')
diff <(sed '1,/^Copyright (c) /d' "$source_dir/LICENSE" | sed '/./,$!d') <(echo "$quoted_terms") ||
  fail "the copyright file does not quote the terms of LICENSE"
awk '/^## / { inside = ($0 == "## Licence"); next } inside' "$source_dir/README.md" | grep -qF "the $licence licence" ||
  fail "the README's Licence section does not name the $licence licence"
echo "installed and packaged, version $version, licence $licence"
