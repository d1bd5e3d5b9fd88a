#!/bin/sh
# Installs what is missing, builds discveil, and runs it on the bundled
# example exchange file in a scratch folder; shows the result and writes a
# picture of what was hidden.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake --preset release -S "$top" >/dev/null
cmake --build --preset release -j"$(nproc)" --target discveil discveil-view

scratch=$(mktemp -d /tmp/discveil-example-XXXXXX)
cp "$top/examples/JWC_TEMP.TXT" "$scratch/"
cp "$top/examples/JWC_TEMP.TXT" "$scratch/input.txt"
cd "$scratch"
"$top/build/release/src/discveil"
echo "== discveil ran in $scratch (exit status $?); the exchange file now holds:"
tr -d '\r' < JWC_TEMP.TXT
if [ -x "$top/build/release/src/view/discveil-view" ]; then
  "$top/build/release/src/view/discveil-view" input.txt JWC_TEMP.TXT -o "$scratch/preview.svg"
  echo "== picture of the input (faint, dashed) and what stays visible (solid): $scratch/preview.svg"
fi
