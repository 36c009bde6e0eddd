#!/usr/bin/env bash
# Runs Debian's package checker on the package in PACKAGE_DIR: it fails on an
# error, and prints every tag it reports, so that the warnings left in show.
#   LintianTest.sh PACKAGE_DIR
set -euo pipefail

package_dir=$1

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v lintian >/dev/null || fail "lintian is missing"
debs=("$package_dir"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one Debian package in $package_dir"

lintian --fail-on error "${debs[0]}" || fail "lintian finds errors in $(basename "${debs[0]}")"
echo "lintian finds no error in $(basename "${debs[0]}")"
