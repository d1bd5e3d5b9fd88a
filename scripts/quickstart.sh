#!/bin/sh
# Installs what is missing, builds discveil, and runs it on the bundled
# example exchange file in a scratch folder (under $TMPDIR, /tmp when it is
# not set); shows the result and writes a picture of what was hidden.
# Runs from any folder.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/install/install-deps.sh"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target discveil discveil-view

discveil="$top/build/release/src/discveil"
view="$top/build/release/src/view/discveil-view"
echo "== built: $discveil"
echo "==        $view"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/discveil-example-XXXXXX")
cp "$top/examples/JWC_TEMP.TXT" "$scratch/"
cp "$top/examples/JWC_TEMP.TXT" "$scratch/input.txt"
cd "$scratch"
status=0
"$discveil" || status=$?
echo "== discveil ran in $scratch (exit status $status); the exchange file now holds:"
tr -d '\r' < JWC_TEMP.TXT
"$view" input.txt JWC_TEMP.TXT -o "$scratch/preview.svg"
echo "== picture of the input (faint, dashed) and what stays visible (solid): $scratch/preview.svg"
exit "$status"
