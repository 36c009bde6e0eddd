#!/usr/bin/env bash
# Checks a software-centre entry written with a screenshots address: it is
# valid, and its screenshots are pictures that the README shows, under that
# address.
#   ScreenshotsTest.sh METAINFO ADDRESS SOURCE_DIR
set -euo pipefail

metainfo=$1
address=$2
source_dir=$3

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v appstreamcli >/dev/null || fail "appstreamcli is missing"

appstreamcli validate --no-net "$metainfo" || fail "the entry with screenshots is not valid"
images=$(grep -oE '<image>[^<]*</image>' "$metainfo" | sed -E 's|</?image>||g')
[ -n "$images" ] || fail "the entry lists no screenshot"
for image in $images; do
  name=${image#"$address"/}
  [ "$name" != "$image" ] || fail "$image is not under $address"
  [ -s "$source_dir/docs/$name" ] || fail "$name is not a picture in docs/"
  grep -qF "(docs/$name)" "$source_dir/README.md" || fail "the README does not show $name"
done
echo "screenshots:" $images
