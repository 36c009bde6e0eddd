#!/usr/bin/env bash
# Installs the built program into a staging folder as `cmake --install` does
# for users, checks what a desktop needs to offer it, then builds the Debian
# package and checks its contents.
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

cmake --install "$build_dir" --prefix "$stage/usr" >/dev/null

share=$stage/usr/share
[ -x "$stage/usr/bin/orbicut" ] || fail "no program in bin/"
desktop-file-validate "$share/applications/orbicut.desktop" || fail "the desktop entry is not valid"
grep -qx 'Exec=orbicut %f' "$share/applications/orbicut.desktop" || fail "the desktop entry does not open files"
[ -s "$share/icons/hicolor/scalable/apps/orbicut.svg" ] || fail "no icon"

# The surface file type: after the database is built, *.oRb names the type
# the desktop entry opens.
# The database keeps globs in lower case: they match names in any case.
XDG_DATA_DIRS=$share update-mime-database "$share/mime" || fail "the file type does not build"
grep -qi '^application/x-orbicut-surface:\*\.oRb$' "$share/mime/globs" || fail "*.oRb is not the surface type"
grep -q 'MimeType=application/x-orbicut-surface;' "$share/applications/orbicut.desktop" ||
  fail "the desktop entry does not take surface files"

examples=("$share"/orbicut/examples/*.oRb)
[ ${#examples[@]} -eq "$example_count" ] || fail "${#examples[@]} examples installed, not $example_count"
for example in "${examples[@]}"; do
  [ "$(head -c 7 "$example")" = OrbFile ] || fail "$example is not a surface file"
done

# The installed program draws an installed example.
out=$stage/out
XDG_RUNTIME_DIR=$stage env -u DISPLAY -u QT_QPA_PLATFORM \
  "$stage/usr/bin/orbicut" --export "$out" "$share/orbicut/examples/torus.oRb" ||
  fail "the installed program cannot draw an installed example"
[ -s "$out/surface.png" ] && [ -s "$out/nodes.csv" ] || fail "the export wrote nothing"

# The Debian package holds the same files under /usr and names its libraries.
(cd "$stage" && cpack --config "$build_dir/CPackConfig.cmake" -B "$stage/package" >/dev/null) ||
  fail "cpack could not build the package"
deb=$(ls "$stage"/package/*.deb)
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/orbicut ./usr/share/applications/orbicut.desktop \
            ./usr/share/mime/packages/orbicut-surface.xml ./usr/share/orbicut/examples/torus.oRb \
            ./usr/share/icons/hicolor/scalable/apps/orbicut.svg; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the package does not depend on Qt"
echo "installed and packaged"
