#!/usr/bin/env bash
# Installs the built program into a staging folder as `cmake --install` does
# for users, checks what a desktop and a software centre need to offer it and
# its manual page, then builds the Debian package and checks its contents and
# that the program, its entry and its manual page give the package's version.
#   InstallTest.sh BUILD_DIR EXAMPLE_COUNT
set -euo pipefail

build_dir=$1
example_count=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || fail "$1 is missing"; }
need desktop-file-validate
need update-mime-database
need dpkg-deb
need appstreamcli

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
bash "$(dirname "$0")/ManualPageTest.sh" "$manual" "$program" || fail "the installed manual page does not hold"

# The installed program draws an installed example.
out=$stage/out
XDG_RUNTIME_DIR=$stage env -u DISPLAY -u QT_QPA_PLATFORM \
  "$program" --export "$out" "$share/orbicut/examples/torus.oRb" ||
  fail "the installed program cannot draw an installed example"
[ -s "$out/surface.png" ] && [ -s "$out/nodes.csv" ] || fail "the export wrote nothing"

# The Debian package holds the same files under /usr and names its libraries.
(cd "$stage" && cpack --config "$build_dir/CPackConfig.cmake" -B "$stage/package" >/dev/null) ||
  fail "cpack could not build the package"
deb=$(ls "$stage"/package/*.deb)
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/orbicut ./usr/share/applications/$app_id.desktop \
            ./usr/share/metainfo/$app_id.metainfo.xml ./usr/share/man/man1/orbicut.1.gz \
            ./usr/share/mime/packages/orbicut-surface.xml ./usr/share/orbicut/examples/torus.oRb \
            ./usr/share/icons/hicolor/scalable/apps/orbicut.svg; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the package does not depend on Qt"

# One version everywhere: the package's.
version=$(dpkg-deb -f "$deb" Version)
[ -n "$version" ] || fail "the package has no version"
said=$("$program" --version) || fail "orbicut --version failed"
[ "$said" = "Orbicut $version" ] || fail "orbicut --version says '$said', the package is $version"
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"" "$metainfo" ||
  fail "the software-centre entry has no dated release $version"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manual" | tail -n 1 | grep -qF "Orbicut $version " ||
  fail "the manual page is not of version $version"
echo "installed and packaged"
