#!/bin/sh
# Installs the build into a staging folder as `cmake --install` does and uses
# the result as a user of the installed program would: the layout, the
# desktop entry and metainfo through their validators, the manual pages, a
# conversion and a wizard start by a user who cannot write to the
# installation, and the Debian package that CPack makes of it.
#
#   install-test.sh BUILD GUI      GUI: 1 when the build has the wizard, else 0
#
# Run as root, the user is nobody (through setpriv); otherwise the staging
# folder is made read-only for the user running the test.
set -u

build=$(cd "$1" && pwd)
gui=$2
id=org.norvik.Sonaris
scratch=$(mktemp -d "${TMPDIR:-/tmp}/sonaris-install-test.XXXXXX")
wizard=""
cleanup() {
  [ -n "$wizard" ] && kill "$wizard" 2>/dev/null
  chmod -R u+w "$scratch" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# A timeout of ctest ends the script with TERM: clean up then as well.
trap 'exit 1' INT TERM
# The unprivileged user must reach the staging folder.
chmod 755 "$scratch"
stage=$scratch/stage
programs=$stage/lib/sonaris
failures=0
passes=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { passes=$((passes + 1)); }
# contains TEXT PATTERN: TEXT has a line that matches the basic regular
# expression PATTERN.
contains() { printf '%s\n' "$1" | grep -q -- "$2"; }
# check DESCRIPTION COMMAND...: the command succeeds.
check() {
  what=$1
  shift
  if "$@"; then pass; else fail "$what"; fi
}

if ! cmake --install "$build" --prefix "$stage" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  echo "0 passed, 1 failed"
  exit 1
fi

# --- The layout -------------------------------------------------------------
expected="lib/sonaris/sonaris-convert lib/sonaris/sonaris-wave lib/sonaris/coder_1.dll lib/sonaris/coder_2.dll
share/man/man1/sonaris-convert.1.gz share/man/man1/sonaris-wave.1.gz
share/doc/sonaris/copyright share/doc/sonaris/changelog.gz share/lintian/overrides/sonaris"
for language in Ger Eng Fre Por Ita Ned Spa; do
  expected="$expected lib/sonaris/Text$language.dll"
done
for folder in de en fr pt it nl es; do
  expected="$expected lib/sonaris/help/$folder/index.htm"
done
commands="sonaris-convert sonaris-wave"
if [ "$gui" = 1 ]; then
  commands="sonaris $commands"
  expected="$expected lib/sonaris/sonaris share/applications/$id.desktop share/metainfo/$id.metainfo.xml
share/icons/hicolor/scalable/apps/$id.svg share/man/man1/sonaris.1.gz"
  for size in 16 22 24 32 48 64 128 256; do
    expected="$expected share/icons/hicolor/${size}x$size/apps/$id.png"
  done
fi
for file in $expected; do
  check "$file is not installed" test -f "$stage/$file"
done
for command in $commands; do
  check "bin/$command is not a link" test -L "$stage/bin/$command"
  check "bin/$command does not lead to the program folder" \
    test "$(readlink -f "$stage/bin/$command")" = "$(readlink -f "$programs/$command")"
  check "$command cannot be run" test -x "$programs/$command"
done

# --- Desktop entry, metainfo, icon --------------------------------------------
if [ "$gui" = 1 ]; then
  check "desktop-file-validate found faults" desktop-file-validate "$stage/share/applications/$id.desktop"
  if appstreamcli validate --no-net "$stage/share/metainfo/$id.metainfo.xml" >"$scratch/appstream.txt" 2>&1; then
    pass
  else
    fail "appstreamcli found faults"
    cat "$scratch/appstream.txt"
  fi
  check "the icon is no SVG picture" grep -q "<svg" "$stage/share/icons/hicolor/scalable/apps/$id.svg"
  for size in 16 22 24 32 48 64 128 256; do
    picture=$(file -b "$stage/share/icons/hicolor/${size}x$size/apps/$id.png")
    check "the ${size}x$size icon is $picture" contains "$picture" "^PNG image data, $size x $size,"
  done
  # Every type the entry offers to open is one the shared MIME database
  # knows; a type it does not know is given to no file.
  database=/usr/share/mime/packages/freedesktop.org.xml
  if [ -f "$database" ]; then
    for type in $(sed -n 's/^MimeType=//p' "$stage/share/applications/$id.desktop" | tr ';' ' '); do
      check "the shared MIME database does not know $type" grep -q "type=\"$type\"" "$database"
    done
  fi
  # The metainfo's newest release is the version the programs carry.
  release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$stage/share/metainfo/$id.metainfo.xml" | head -n 1)
  version=$("$programs/sonaris-convert" --version | sed -n 's/^sonaris-convert \([0-9]*\.[0-9]*\.[0-9]*\)\..*/\1/p')
  check "metainfo release $release is not the program's version $version" test -n "$version" -a "$release" = "$version"
  # The wizard answers --version without a display, with the same version.
  wizard=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$programs/sonaris" --version 2>&1 || true)
  case "$wizard" in
    "Sonaris $version".*) pass ;;
    *) fail "sonaris --version says \"$wizard\", not Sonaris $version.*" ;;
  esac
fi

# --- Manual pages ---------------------------------------------------------------
pages="sonaris-convert sonaris-wave"
if [ "$gui" = 1 ]; then
  pages="sonaris $pages"
fi
for page in $pages; do
  file=$stage/share/man/man1/$page.1.gz
  if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" >"$scratch/$page.txt" 2>"$scratch/$page.err"; then
    fail "man cannot render $page.1"
    cat "$scratch/$page.err"
  elif [ -s "$scratch/$page.err" ]; then
    fail "man warns about $page.1"
    cat "$scratch/$page.err"
  else
    pass
  fi
  check "$page.1 has no NAME line for $page" grep -q "^ *$page *- " "$scratch/$page.txt"
  check "$page.1 has no EXIT STATUS" grep -q "^EXIT STATUS" "$scratch/$page.txt"
done

# --- Use by a user who cannot write to the installation ---------------------------
home=$scratch/home
mkdir -p "$home" "$scratch/tmp" "$scratch/recordings" "$scratch/runtime"
chmod 700 "$scratch/runtime"
if [ "$(id -u)" -eq 0 ]; then
  # nobody and nogroup on Debian
  chown 65534:65534 "$home" "$scratch/tmp" "$scratch/recordings" "$scratch/runtime"
  runas="setpriv --reuid=65534 --regid=65534 --clear-groups"
else
  chmod -R a-w "$stage"
  runas=""
fi
# user_env COMMAND...: the command as that user, with a home, a TMPDIR and
# XDG folders of the test's own.
user_env() {
  # shellcheck disable=SC2086 # $runas splits into setpriv and its options
  $runas env HOME="$home" TMPDIR="$scratch/tmp" XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" "$@"
}
if user_env touch "$programs/probe" 2>/dev/null; then
  fail "the user can write into the program folder"
else
  pass
fi
find "$stage" | sort >"$scratch/before.txt"

cd "$scratch/recordings" || exit 1
check "sonaris-wave cannot write a tone" user_env "$stage/bin/sonaris-wave" tone speech.wav 3 44100 2
check "sonaris-convert cannot make MOH" user_env "$stage/bin/sonaris-convert" -q speech.wav -o speech-moh.wav
check "sonaris-convert cannot make KOR" user_env "$stage/bin/sonaris-convert" -q -t kor speech.wav -o speech.bin
inspect=$(user_env "$stage/bin/sonaris-wave" inspect speech-moh.wav 2>&1)
check "the MOH file lacks the program's version: $inspect" \
  contains "$inspect" "Version: [0-9][0-9]*\.[0-9][0-9]*\.[0-9][0-9]*\.[0-9][0-9]*"
inspect=$(user_env "$stage/bin/sonaris-wave" inspect speech.bin 2>&1)
check "the KOR file is not one: $inspect" contains "$inspect" "Type: KOR"

# The wizard starts from the read-only installation, its log and temporary
# files in the user's working folder. It runs until it is stopped, so the
# test waits for the log line of the loaded texts, then ends it; a second
# start removes the folder that the ended one left behind.
work=$home/state/sonaris
loaded="DLL Text...\.dll loaded"
start_wizard() {
  # The line to wait for is the new wizard's, not one of the log before.
  rm -f "$work/LogFile.txt"
  # A simple command in the background: $! is the wizard itself, as setpriv
  # and env hand their process on.
  # shellcheck disable=SC2086 # $runas splits into setpriv and its options
  $runas env HOME="$home" XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" \
    XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
    "$stage/bin/sonaris" >>"$scratch/wizard.out" 2>&1 &
  wizard=$!
  tries=0
  while ! grep -q "$loaded" "$work/LogFile.txt" 2>/dev/null && [ "$tries" -lt 300 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if grep -q "$loaded" "$work/LogFile.txt" 2>/dev/null; then
    pass
  else
    fail "the wizard did not start"
    cat "$scratch/wizard.out" "$work/LogFile.txt" 2>/dev/null
  fi
  # Start-up makes the run folder before it loads the texts.
  set -- "$work"/run-*
  run_folders="$*"
}
stop_wizard() {
  kill "$wizard" 2>/dev/null
  wait "$wizard" 2>/dev/null
  wizard=""
}
if [ "$gui" = 1 ]; then
  start_wizard
  first=$run_folders
  check "the working folder is not private" test "$(stat -c %a "$work")" = 700
  check "not one run folder but '$first'" test -d "$first"
  check "the run folder is not private" test "$(stat -c %a "$first" 2>/dev/null)" = 700
  stop_wizard
  start_wizard
  check "the ended wizard's run folder is still there" test ! -e "$first"
  check "the second wizard has no run folder of its own: '$run_folders'" test -d "$run_folders"
  stop_wizard
fi
find "$stage" | sort >"$scratch/after.txt"
check "running the programs changed the installation" cmp -s "$scratch/before.txt" "$scratch/after.txt"

# --- The Debian package -------------------------------------------------------------
package_dir=$scratch/package
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$package_dir" >"$scratch/cpack.log" 2>&1; then
  fail "cpack made no package"
  cat "$scratch/cpack.log"
else
  set -- "$package_dir"/sonaris_*.deb
  deb=$1
  dpkg-deb --contents "$deb" | awk '{ print $6 $7 $8 }' | sort >"$scratch/contents.txt"
  for file in $expected; do
    check "the package lacks /usr/$file" grep -qx "\./usr/$file" "$scratch/contents.txt"
  done
  for command in $commands; do
    check "the package's /usr/bin/$command is no link into the program folder" \
      grep -qx "\./usr/bin/$command->\.\./lib/sonaris/$command" "$scratch/contents.txt"
  done
  if grep -v "^\./usr/\|^\./$" "$scratch/contents.txt"; then fail "the package puts files outside /usr"; else pass; fi
  depends=$(dpkg-deb --field "$deb" Depends)
  for library in libc6 libstdc++6 libsndfile1 libsoxr0 libspandsp2 libebur128-1; do
    check "Depends lacks $library: $depends" contains "$depends" "\(^\|, \)$library\( \|,\|$\)"
  done
  if [ "$gui" = 1 ]; then
    check "Depends lacks Qt: $depends" contains "$depends" "libqt6widgets6"
  fi
  check "Recommends are not Qt's translations, xdg-utils and the sound server" \
    test "$(dpkg-deb --field "$deb" Recommends)" = "qt6-translations-l10n, xdg-utils, pulseaudio | pipewire-pulse"
  check "the package has no maintainer" test -n "$(dpkg-deb --field "$deb" Maintainer)"
  # The packed programs run where the package puts them.
  dpkg-deb -x "$deb" "$scratch/unpacked"
  # The copyright in Debian's machine-readable form, and the changelog's
  # newest entry is the package's version.
  copyright=$scratch/unpacked/usr/share/doc/sonaris/copyright
  check "the copyright is not machine-readable" \
    grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright"
  check "the copyright names no licence for every file" grep -qx "Files: \*" "$copyright"
  newest=$(gzip -dc "$scratch/unpacked/usr/share/doc/sonaris/changelog.gz" | sed -n '1s/^sonaris (\([^)]*\)).*/\1/p')
  check "the changelog's newest entry is $newest, not the package's $(dpkg-deb --field "$deb" Version)" \
    test "$newest" = "$(dpkg-deb --field "$deb" Version)"
  # Stripped as Debian strips: no symbols and no compiler comment.
  for binary in "$scratch"/unpacked/usr/lib/sonaris/*; do
    [ -f "$binary" ] || continue
    case $(file -b "$binary") in
      ELF*", stripped"*) pass ;;
      ELF*) fail "the package's $(basename "$binary") is not stripped" ;;
      *) continue ;;
    esac
    if readelf -S "$binary" | grep -q " \.comment "; then
      fail "the package's $(basename "$binary") keeps its .comment section"
    fi
  done
  packed=$("$scratch/unpacked/usr/bin/sonaris-convert" --version 2>&1)
  check "the packed sonaris-convert does not run: $packed" contains "$packed" "^sonaris-convert [0-9]"
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
