#!/bin/bash
# Installs what is missing, builds, and runs every test of discveil:
#   release build (warnings as errors): unit, golden end-to-end, preview,
#     fault-injection and fuzz-replay tests
#   -O0 build: unit and golden end-to-end tests again (same bytes at -O0)
#   address and undefined-behaviour sanitizers: the whole suite
#   libFuzzer for two minutes, valgrind memcheck over end-to-end runs
#   Windows: cross-built discveil.exe, its unit and golden tests under Wine
#   clang-format check
# With --ci every stage's tools are installed and no stage may be skipped;
# without it, stages whose tools are missing are skipped with a message.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
ci=0
[ "${1:-}" = "--ci" ] && ci=1
jobs=$(nproc)
started=$SECONDS

if [ $ci -eq 1 ]; then scripts/install/install-deps.sh all; else scripts/install/install-deps.sh; fi || exit 1

passed=0
failed=0
failures=""
stage() {
  local name=$1 began=$SECONDS
  shift
  echo
  echo "==== stage: $name"
  if "$@"; then
    passed=$((passed + 1))
    echo "==== stage $name: passed in $((SECONDS - began)) s"
  else
    failed=$((failed + 1))
    failures="$failures $name"
    echo "==== stage $name: FAILED after $((SECONDS - began)) s"
  fi
}
optional() { [ $ci -eq 1 ] && echo "" || echo "--optional"; }

release() {
  cmake --preset release >/dev/null && cmake --build --preset release -j"$jobs" &&
    ctest --preset release -j"$jobs"
}
unoptimised() {
  cmake --preset dev >/dev/null && cmake --build --preset dev -j"$jobs" &&
    ctest --preset dev -j"$jobs" -L 'unit|e2e'
}
format_check() {
  if ! command -v clang-format >/dev/null; then
    [ $ci -eq 1 ] && return 1
    echo "clang-format missing: skipped"
    return 0
  fi
  local files
  files=$(git ls-files '*.cpp' '*.h')
  # shellcheck disable=SC2086
  clang-format --dry-run --Werror $files
}

stage release release
stage unoptimised unoptimised
[ -x scripts/ci/sanitizer-run.sh ] && stage sanitizers scripts/ci/sanitizer-run.sh
[ -x scripts/fuzz.sh ] && stage fuzz scripts/fuzz.sh $(optional)
[ -x scripts/ci/valgrind-run.sh ] && stage valgrind scripts/ci/valgrind-run.sh $(optional)
if [ -x scripts/ci/windows-stage.sh ]; then
  if [ $ci -eq 1 ] || command -v wine >/dev/null; then
    stage windows scripts/ci/windows-stage.sh
  else
    echo "==== stage windows: skipped (Wine is not installed; scripts/install/install-deps.sh all installs it)"
  fi
fi
stage format format_check

echo
[ -n "$failures" ] && echo "failed stages:$failures"
echo "stages: $passed passed, $failed failed, in $((SECONDS - started)) s"
[ $failed -eq 0 ]
