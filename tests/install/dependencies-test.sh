#!/bin/sh
# The Debian package's dependencies hold on a system that has only them:
# every shared object the programs load, linked or opened at run time (Qt's
# platform, icon and input plugins, the decoders behind libsndfile), belongs
# to a package that the package's Depends bring in, and what the programs use
# only when it is there is recommended. The programs run from the unpacked
# package with the dynamic loader reporting what it loads (LD_DEBUG=files):
# the wizard on a private X server until its texts are loaded,
# sonaris-convert on a FLAC recording.
#
#   dependencies-test.sh BUILD [SKIP-REASON]
#
# A SKIP-REASON skips the test with that reason (a build that makes no
# package to ship).
#
# Exits with 77 (skipped) where xvfb-run or sox is missing.
set -u

build=$(cd "$1" && pwd)
if [ -n "${2:-}" ]; then
  echo "skipped: $2"
  exit 77
fi
for tool in xvfb-run sox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed (scripts/install-packages.sh installs it): the dependencies are not checked"
    exit 77
  fi
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/sonaris-dependencies-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM
failures=0
passes=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { passes=$((passes + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack made no package"
  exit 1
fi
set -- "$scratch"/package/sonaris_*.deb
deb=$1
root=$scratch/root
dpkg-deb -x "$deb" "$root"
home=$scratch/home
mkdir -p "$home" "$scratch/runtime" "$scratch/work"
chmod 700 "$scratch/runtime"

# --- What the programs load ---------------------------------------------------
# The wizard, until the log says its texts are loaded (and a moment for the
# window to be drawn), then ended.
# shellcheck disable=SC2016 # expanded by the inner shell
# No session bus: libdbus would start one for the wizard.
# shellcheck disable=SC2016 # expanded by the inner shell
HOME=$home XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-bus \
  xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    LD_DEBUG=files LD_DEBUG_OUTPUT="$1/wizard.ld" "$2" >"$1/wizard.out" 2>&1 &
    wizard=$!
    tries=0
    while ! grep -q "DLL Text...\.dll loaded" "$3/.local/state/sonaris/LogFile.txt" 2>/dev/null &&
      [ $tries -lt 100 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
    sleep 1
    kill $wizard 2>/dev/null
    wait $wizard 2>/dev/null
  ' - "$scratch" "$root/usr/bin/sonaris" "$home"
if grep -q "DLL Text...\.dll loaded" "$home/.local/state/sonaris/LogFile.txt" 2>/dev/null; then
  pass
else
  fail "the packed wizard did not start"
  cat "$scratch/wizard.out"
fi
# sonaris-convert decodes a recording that is not 16-bit WAVE.
sox -q -n -r 44100 -c 1 "$scratch/work/tone.flac" synth 2 sine 440
if HOME=$home LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/convert.ld" "$root/usr/bin/sonaris-convert" -q \
  "$scratch/work/tone.flac" -o "$scratch/work/tone-moh.wav" >"$scratch/convert.out" 2>&1; then
  pass
else
  fail "the packed sonaris-convert did not convert a FLAC recording"
  cat "$scratch/convert.out"
fi

# Every shared object loaded from outside the package, once.
cat "$scratch"/wizard.ld.* "$scratch"/convert.ld.* | sed -n 's/.*calling init: \(.*\)$/\1/p' |
  grep -v "^$root/" | sort -u >"$scratch/loaded.txt"
check_loaded_count=$(wc -l <"$scratch/loaded.txt")
if [ "$check_loaded_count" -gt 20 ]; then pass; else fail "only $check_loaded_count libraries seen loaded"; fi

# The packages that hold those files, from dpkg's lists of files in one
# pass. On a merged /usr dpkg may know a file under /lib or /usr/lib, or only
# the file a link leads to: each is looked up in all those forms.
# owners FILE...: "package file" for each file that a package holds.
owners() {
  for file in "$@"; do
    for candidate in "$file" "$(readlink -f "$file")" "/usr$file" "${file#/usr}"; do
      echo "$candidate $file"
    done
  done >"$scratch/candidates.txt"
  cut -d ' ' -f 1 "$scratch/candidates.txt" | sort -u >"$scratch/names.txt"
  grep -F -x -H -f "$scratch/names.txt" /var/lib/dpkg/info/*.list |
    sed 's|^/var/lib/dpkg/info/\([^:]*\)\(:[^.]*\)\{0,1\}\.list:|\1 |' |
    while read -r package candidate; do
      grep "^$candidate " "$scratch/candidates.txt" | cut -d ' ' -f 2 | sed "s|^|$package |"
    done | sort -u -k 2,2
}
# shellcheck disable=SC2046 # one file name per line, none with a space
owners $(cat "$scratch/loaded.txt") >"$scratch/owners.txt"

# --- What the package brings in ---------------------------------------------------
# names LIST: the package names of a Depends-style field, every alternative.
names() { printf '%s\n' "$1" | sed 's/[,|]/\n/g' | sed 's/([^)]*)//; s/:any//; s/^ *//; s/ *$//' | grep -v '^$'; }
depends=$(dpkg-deb --field "$deb" Depends)
recommends=$(dpkg-deb --field "$deb" Recommends)
names "$depends" | sort -u >"$scratch/closure.txt"
# The packages the Depends pull in, and theirs, as far as they go on this
# machine; with the Recommends of each (apt installs them by default, and the
# plugins among them are used only when present).
: >"$scratch/optional.txt"
cp "$scratch/closure.txt" "$scratch/todo.txt"
while [ -s "$scratch/todo.txt" ]; do
  : >"$scratch/next.txt"
  while read -r package; do
    fields=$(dpkg-query -W -f='${Depends}, ${Pre-Depends}\n' "$package" 2>/dev/null)
    names "$fields" >>"$scratch/next.txt"
    names "$(dpkg-query -W -f='${Recommends}\n' "$package" 2>/dev/null)" >>"$scratch/optional.txt"
  done <"$scratch/todo.txt"
  sort -u "$scratch/next.txt" | comm -23 - "$scratch/closure.txt" >"$scratch/todo.txt"
  sort -u "$scratch/closure.txt" "$scratch/todo.txt" -o "$scratch/closure.txt"
done
names "$recommends" | sort -u >"$scratch/recommended.txt"
sort -u "$scratch/optional.txt" -o "$scratch/optional.txt"

# Loaded only where they are installed, and not worth a recommendation:
# Qt's X11 plugin opens libXcursor to follow the desktop's cursor theme and
# draws its own cursors without it.
extra="libxcursor1"
while read -r package file; do
  if grep -qx "$package" "$scratch/closure.txt"; then
    pass
  elif grep -qx "$package" "$scratch/recommended.txt" "$scratch/optional.txt"; then
    echo "optional: $file ($package, recommended)"
    pass
  elif printf '%s\n' $extra | grep -qx "$package"; then
    echo "optional: $file ($package, used when present)"
    pass
  else
    fail "$file comes from $package, which the package's Depends do not bring in"
  fi
done <"$scratch/owners.txt"

# --- What the programs use when it is there ---------------------------------------
# Help opens the pages through xdg-open; Qt's own strings come from Qt's
# catalogues for every language but European Portuguese (which the program
# carries); the sound goes to a PulseAudio server or PipeWire's.
for package in xdg-utils qt6-translations-l10n pulseaudio pipewire-pulse; do
  if grep -qx "$package" "$scratch/recommended.txt"; then pass; else fail "Recommends lack $package: $recommends"; fi
done
for language in de fr it nl es; do
  catalogue=/usr/share/qt6/translations/qtbase_$language.qm
  package=$(owners "$catalogue" | cut -d ' ' -f 1)
  if [ -z "$package" ]; then
    fail "no package holds $catalogue"
  elif grep -qx "$package" "$scratch/recommended.txt" "$scratch/closure.txt"; then
    pass
  else
    fail "$catalogue comes from $package, which the package neither needs nor recommends"
  fi
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
