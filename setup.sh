#!/usr/bin/env bash
# Orbicut set-up on Debian 12: installs what is missing, builds, then either
# starts the program (`run`) or runs every test (`test`).
set -euo pipefail

cd "$(dirname "$0")"
BUILD_DIR=${BUILD_DIR:-build}

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libgtest-dev libbenchmark-dev libmuparser-dev
  fonts-dejavu-core poppler-utils
  desktop-file-utils shared-mime-info dpkg-dev
  xvfb xauth xdotool imagemagick
)

install_missing_packages() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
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
    build
    cd "$BUILD_DIR"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
    ;;
  *)
    echo "usage: $0 run [FILE.oRb] | test" >&2
    exit 2
    ;;
esac
