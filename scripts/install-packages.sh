#!/bin/sh
# Installs the Debian packages that building and testing Sonaris need.
# Idempotent: packages already present are left alone, and apt-get runs only
# when something is missing. Must run as root.
set -eu

PACKAGES="
  build-essential
  cmake
  ninja-build
  pkg-config
  libgtest-dev
  libgmock-dev
  googletest
  libbenchmark-dev
  libspandsp-dev
  qt6-base-dev
  qt6-multimedia-dev
  qt6-svg-dev
  qt6-l10n-tools
  qt6-translations-l10n
  fonts-dejavu-core
  pulseaudio
  pulseaudio-utils
  shellcheck
  clang-format
  libsndfile1-dev
  libsoxr-dev
  g++-mingw-w64-x86-64
  wine64
  espeak-ng
  sox
  clang
  libclang-rt-14-dev
  libfuzzer-14-dev
  valgrind
  time
  dpkg-dev
  file
  desktop-file-utils
  appstream
  man-db
  xvfb
  x11-utils
  openbox
  wmctrl
  qt6-gtk-platformtheme
  at-spi2-core
  dbus
  python3-pyatspi
  groff-base
"

missing=""
for package in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-packages.sh: missing packages:$missing; run as root (for instance with sudo)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
