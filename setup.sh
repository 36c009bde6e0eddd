#!/usr/bin/env bash
# Orbicut set-up on Debian 12: installs what is missing, builds, then either
# starts the program (`run`) or runs every test (`test`).
set -euo pipefail

cd "$(dirname "$0")"
BUILD_DIR=${BUILD_DIR:-build}

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev libgtest-dev libbenchmark-dev libmuparser-dev
  # DejaVu Sans: the font of the figures' labels, embedded in their PDFs.
  fonts-dejavu-core poppler-utils locales
  desktop-file-utils shared-mime-info dpkg-dev appstream man-db
  xvfb xauth xdotool imagemagick
  # Interval arithmetic of the certified critical radii (header-only).
  libboost-dev
  # The films of a sweep; their test counts the frames with ffprobe.
  ffmpeg
  # Debian's package checker, which the test of the Debian package runs.
  lintian
  # Vector sine, exponential and logarithm for evaluating many points at once.
  libsleef-dev
)

# The tests write and read numbers under a locale whose decimal separator is
# a comma.
TEST_LOCALE=de_DE.UTF-8

SUDO=()
[ "$(id -u)" -eq 0 ] || SUDO=(sudo)

install_missing_packages() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  "${SUDO[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq "${missing[@]}"
}

provide_test_locale() {
  locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$' && return
  "${SUDO[@]}" localedef -i de_DE -f UTF-8 "$TEST_LOCALE"
}

build() {
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing_packages
    build
    exec "$BUILD_DIR/app/orbicut" "${@:2}"
    ;;
  test)
    install_missing_packages
    provide_test_locale
    build
    cd "$BUILD_DIR"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
    ;;
  *)
    echo "usage: $0 run [FILE.oRb] | test" >&2
    exit 2
    ;;
esac
