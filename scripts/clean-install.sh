#!/bin/sh
# The Debian package on a system that has nothing else: a minimal Debian 12
# (debootstrap --variant=minbase) into which the package is installed
# without its recommendations, as `apt install --no-install-recommends`
# does. There the programs run (a tone written, all four targets made and
# looked into, the wizard started offscreen until its texts are loaded), and
# a purge must leave no file of the package behind.
#
#   scripts/clean-install.sh [BUILD-DIRECTORY]    default: build/; run as root
#
# Downloads the base system and the package's dependencies from
# deb.debian.org (about two minutes); it is a check before a release, not a
# part of the test suite, whose package_dependencies test holds the same
# Depends against what the programs load without a network.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
mirror=${SONARIS_DEBIAN_MIRROR:-http://deb.debian.org/debian}
if [ "$(id -u)" -ne 0 ]; then
  echo "clean-install.sh: debootstrap and chroot need root" >&2
  exit 1
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/sonaris-clean-install.XXXXXX")
root=$scratch/root
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log"
set -- "$scratch"/package/sonaris_*.deb
deb=$1

echo "A minimal Debian 12 in $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
  { tail -20 "$scratch/debootstrap.log"; exit 1; }
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/sonaris.deb"

echo "Installing $(basename "$deb") without its recommendations"
chroot "$root" sh -c 'apt-get update -q && DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends /tmp/sonaris.deb' >"$scratch/install.log" 2>&1 ||
  { tail -20 "$scratch/install.log"; exit 1; }

echo "Running the programs"
# shellcheck disable=SC2016 # expanded inside the chroot
chroot "$root" sh -c '
  set -eu
  export HOME=/tmp/user
  mkdir -p "$HOME" && cd "$HOME"
  sonaris-wave tone speech.wav 3 44100 2
  sonaris-convert -q speech.wav -o moh.wav
  sonaris-convert -q -t kor speech.wav -o kor.bin
  sonaris-convert -q -t kor_hq speech.wav -o kor-hq.bin
  sonaris-convert -q -t lun speech.wav -o lun.wav
  for file in moh.wav kor.bin kor-hq.bin lun.wav; do
    sonaris-wave inspect "$file" | grep -m 1 "^Type: "
  done
  QT_QPA_PLATFORM=offscreen sonaris >wizard.out 2>&1 &
  wizard=$!
  tries=0
  while ! grep -q "DLL Text...\.dll loaded" .local/state/sonaris/LogFile.txt 2>/dev/null && [ $tries -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  kill $wizard
  grep "DLL Text...\.dll loaded" .local/state/sonaris/LogFile.txt || { cat wizard.out; exit 1; }
'

echo "Purging the package"
chroot "$root" sh -c 'DEBIAN_FRONTEND=noninteractive apt-get purge -y -q sonaris' >"$scratch/purge.log" 2>&1 ||
  { tail -20 "$scratch/purge.log"; exit 1; }
left=$(chroot "$root" find / -xdev -iname "*sonaris*" -not -path "/tmp/*")
if [ -n "$left" ]; then
  echo "The purge left behind:"
  echo "$left"
  exit 1
fi
echo "The package installs, runs and goes without a trace on a minimal Debian 12"
