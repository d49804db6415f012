#!/bin/sh
# Fails when a layer of the source tree includes a header of a layer above
# it, and names every such include with its file and line:
#
#   wave/      the standard library only: nothing from platform/, workflow/,
#              coders/, ui/ or tools/, and no Qt header;
#   platform/  nothing from workflow/, ui/ or tools/;
#   workflow/  nothing from ui/ or tools/, and no Qt header (the wizard runs
#              headless).
#
#   check-layers.sh [TOP]      TOP: the top of the source tree (default: here)
#
# Every C++ file below a layer's folder counts (*.cpp, *.h, *.cpp.in), in
# whatever spelling the include takes ("workflow/Wizard.h",
# "../workflow/Wizard.h", <workflow/Wizard.h>).
set -eu

top=${1:-.}
violations=0

# check LAYER FOLDERS QT: the includes of LAYER that name a file below one of
# FOLDERS (an extended regular expression, "ui|tools"), or a Qt header when
# QT is "no-qt".
check() {
  layer=$1
  folders=$2
  qt=$3
  [ -d "$top/$layer" ] || return 0
  files=$(find "$top/$layer" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cpp.in' \) | sort)
  for file in $files; do
    found=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](\\.\\./)*($folders)/" "$file" || true)
    if [ "$qt" = "no-qt" ]; then
      # <QString>, <QtCore>, <QtWidgets/QLabel>: Q or Qt, then a capital.
      found="$found
$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Qt?[A-Z][A-Za-z0-9_]*(/[A-Za-z0-9_.]+)?>' "$file" || true)"
    fi
    count=$(echo "$found" | grep -c . || true)
    [ "$count" -gt 0 ] || continue
    violations=$((violations + count))
    echo "$found" | grep . | while IFS= read -r line; do
      echo "${file#"$top"/}:$line: $layer/ may not include this"
    done
  done
}

check wave 'platform|workflow|coders|ui|tools' no-qt
check platform 'workflow|ui|tools' qt
check workflow 'ui|tools' no-qt

if [ "$violations" -gt 0 ]; then
  echo "$violations includes cross the layers" >&2
  exit 1
fi
echo "layers: no include crosses them"
