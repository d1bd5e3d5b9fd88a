#!/bin/bash
# Windows stage: cross-builds discveil.exe and its tests with mingw-w64 (preset
# `windows`, folder build/windows), runs every test under Wine, builds the
# release zip, and then unpacks the zip into a fresh folder and follows its
# user guide's "try it" steps under Wine (tests/package/zip_test.py). Run
# from anywhere inside the repository:
#
#   scripts/ci/windows-stage.sh            skips, saying so, when a tool is missing
#                                          (status 77)
#   scripts/ci/windows-stage.sh --require  fails instead of skipping (so does CI=true)
#
# When the native release build exists (build/release, which the release
# stage of scripts/test-all.sh makes before this stage starts), the same
# generated stacks of crossing circles and ellipses also go through both
# programs and their results must agree byte for byte
# (scripts/tools/compare-builds.py; DISCVEIL_COMPARE_COUNT stacks, 1000 by
# default, 0 to leave the comparison out). With --require a missing native
# build fails the stage instead of leaving the comparison out.
#
# DISCVEIL_JOBS sets the build, test and comparison jobs (default: the
# cores). It installs nothing; scripts/install/install-deps-windows.sh does
# that.
set -euo pipefail

require=0
[ "${CI:-}" = "true" ] && require=1
for arg in "$@"; do
  case "$arg" in
    --require) require=1 ;;
    *) echo "usage: $0 [--require]" >&2; exit 2 ;;
  esac
done

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
build="$root/build/windows"

missing=""
for tool in x86_64-w64-mingw32-g++-posix wine wineboot wineserver cmake ctest; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
[ -f /usr/src/googletest/CMakeLists.txt ] || missing="$missing googletest-sources"
# The package test runs Wine as a Japanese Windows, in a locale it makes.
command -v localedef >/dev/null 2>&1 || missing="$missing localedef"
[ -f /usr/share/i18n/locales/ja_JP ] || missing="$missing locales"
if [ -n "$missing" ]; then
  if [ "$require" -eq 1 ]; then
    echo "windows-stage: FAILED, missing:$missing (run scripts/install/install-deps-windows.sh)" >&2
    exit 1
  fi
  echo "windows-stage: SKIPPED, missing:$missing (run scripts/install/install-deps-windows.sh)"
  exit 77
fi

jobs=${DISCVEIL_JOBS:-$(nproc 2>/dev/null || echo 2)}
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }

# One Wine prefix for the whole run (about 0.7 GB), under the build folder.
# cmake/wine-run.sh, which ctest puts in front of every Windows program, uses
# the same prefix.
export WINEDEBUG=-all
export WINEPREFIX="$build/wineprefix"
mkdir -p "$build"

t0=$(now)
# A server left by an earlier, interrupted run of this stage would serve the
# tests with helpers attached to someone else's pipes: stop it first.
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -w </dev/null >/dev/null 2>&1 || true
# Create the prefix before any test runs: its first-use messages would land
# on the standard error of whichever test happened to create it.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w
fi
# One persistent server, and Wine's services started now, with all their
# output sent away: a helper process started by a test would inherit the
# test's output pipe, and ctest would wait for it (2.5 s a test, or forever).
if ! wineserver -p </dev/null >/dev/null 2>&1; then
  echo "windows-stage: warning: another wineserver serves $WINEPREFIX; tests may be slow"
fi
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
wineboot </dev/null >/dev/null 2>&1
echo "windows-stage: Wine prefix ready in $(since "$t0") ($WINEPREFIX)"

t1=$(now)
cmake --preset windows
cmake --build --preset windows -j "$jobs"
echo "windows-stage: build took $(since "$t1")"

t2=$(now)
ctest --preset windows -j "$jobs" --timeout 120 --no-tests=error
echo "windows-stage: tests under Wine took $(since "$t2")"

native="$root/build/release/src/discveil"
if [ -x "$native" ]; then
  t4=$(now)
  rm -rf "$build/compare-differences"
  python3 scripts/tools/compare-builds.py --first "$native" \
    --second "$build/src/discveil.exe" --second-emulator cmake/wine-run.sh \
    --count "${DISCVEIL_COMPARE_COUNT:-1000}" --seed 1 --jobs "$jobs" \
    --keep "$build/compare-differences"
  echo "windows-stage: native and Windows results compared in $(since "$t4")"
elif [ "$require" -eq 1 ] && [ "${DISCVEIL_COMPARE_COUNT:-1000}" != 0 ]; then
  echo "windows-stage: FAILED, no native build at $native to compare with" >&2
  exit 1
else
  echo "windows-stage: no native build at $native: native/Windows comparison skipped"
fi

t3=$(now)
cmake --build --preset windows --target package
name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
zip="$build/$name.zip"
[ -n "$name" ] && [ -f "$zip" ] || { echo "windows-stage: FAILED, no package in $build" >&2; exit 1; }
echo "windows-stage: package $zip built in $(since "$t3"), holding:"
(cd "$build" && cmake -E tar tf "$zip") | sed 's/^/  /'

t5=$(now)
python3 tests/package/zip_test.py --zip "$zip"
echo "windows-stage: the zip unpacked and used as its guide says in $(since "$t5")"
echo "windows-stage: passed in $(since "$t0")"
