#!/bin/sh
# check-layers.sh itself: on small trees made here it must pass a clean tree
# and fail each kind of include that crosses the layers, naming the file.
#   check-layers-test.sh CHECK-LAYERS
set -u

checker=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/check-layers-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# tree: a fresh tree whose layers include only what they may.
tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/wave" "$work/tree/platform" "$work/tree/workflow" "$work/tree/ui" "$work/tree/tools"
  printf '#include "FileHandle.h"\n#include <queue>\n#include <cstdint>\n' >"$work/tree/wave/WaveFile.cpp"
  printf '#include "platform/Settings.h"\n' >"$work/tree/platform/Settings.cpp"
  printf '#include "wave/WaveFile.h"\n#include "platform/Settings.h"\n' >"$work/tree/workflow/Wizard.h"
  printf '#include <QWidget>\n#include "workflow/Wizard.h"\n' >"$work/tree/ui/Page.cpp"
  printf '#include "workflow/Wizard.h"\n' >"$work/tree/tools/main.cpp"
}

# expect_refused FILE LINE: with LINE added to FILE of a clean tree, the
# check fails and names FILE.
expect_refused() {
  tree
  printf '%s\n' "$2" >>"$work/tree/$1"
  if sh "$checker" "$work/tree" >"$work/out" 2>&1; then
    echo "FAIL: '$2' in $1 passed"
    failures=$((failures + 1))
  elif ! grep -qF "$1:" "$work/out"; then
    echo "FAIL: '$2' in $1 refused without naming the file:"
    cat "$work/out"
    failures=$((failures + 1))
  fi
}

tree
if ! sh "$checker" "$work/tree" >"$work/out" 2>&1; then
  echo "FAIL: a clean tree was refused:"
  cat "$work/out"
  failures=$((failures + 1))
fi

expect_refused wave/WaveFile.cpp '#include "platform/Settings.h"'
expect_refused wave/WaveFile.cpp '#include "../workflow/Wizard.h"'
expect_refused wave/WaveFile.cpp '#include <ui/Page.h>'
expect_refused wave/WaveFile.cpp '#  include "tools/sonaris-convert/Options.h"'
expect_refused wave/WaveFile.cpp '#include <QFile>'
expect_refused platform/Settings.cpp '#include "workflow/Wizard.h"'
expect_refused platform/Settings.cpp '#include "ui/Page.h"'
expect_refused platform/Settings.cpp '#include "tools/sonaris-convert/Options.h"'
expect_refused workflow/Wizard.h '#include <QString>'
expect_refused workflow/Wizard.h '#include <QtCore/QObject>'
expect_refused workflow/Wizard.h '#include <QtWidgets>'
expect_refused workflow/Wizard.h '#include "ui/Page.h"'
expect_refused workflow/Wizard.h '#include "tools/sonaris-convert/Options.h"'

if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "check-layers.sh refuses every kind of crossing include"
