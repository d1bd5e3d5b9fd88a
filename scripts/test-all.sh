#!/bin/bash
# Installs what is missing, builds, and runs every test of discveil, in these
# stages, each in a build folder of its own:
#   release      release build (warnings as errors): unit, golden end-to-end,
#                preview and fuzz-replay tests, then the fault-injection tests
#                once, with their figures (scripts/ci/fault-tests.sh)
#   unoptimised  -O0 build: unit and golden end-to-end tests again (same bytes)
#   sanitizers   address and undefined-behaviour sanitizers: the whole suite,
#                fault-injection tests included, once (scripts/ci/sanitizer-run.sh)
#   fuzz         libFuzzer for two minutes (scripts/ci/fuzz.sh)
#   valgrind     memcheck over end-to-end runs of the -O0 build, once the
#                unoptimised stage has built it (scripts/ci/valgrind-run.sh)
#   windows      cross-built discveil.exe, its tests under Wine, and its results
#                against the release build's, once the release stage has passed
#                (scripts/ci/windows-stage.sh)
#   format       clang-format check
#
#   scripts/test-all.sh [--ci]
#
# With --ci (what .ci/run uses) every stage's tools are installed and no stage
# may be skipped: a skip fails the run. Without it, stages whose tools are
# missing are skipped with a message (a stage says so with status 77) and
# shown as skipped, not passed, in the summary and its last line.
#
# The packages are installed first, before any stage starts (stages side by
# side would fight over apt's lock). Then the stages run side by side, as many
# at a time as DISCVEIL_STAGES says (by default half the cores, at least 2;
# 1 runs them one after the other), each with DISCVEIL_JOBS build and test
# jobs (by default twice the cores shared out among the stages at a time, at
# least 2, or the cores when one runs at a time; the fuzz stage keeps its own
# number of workers). Each stage writes
# its output to build/stage-logs/NAME.log; a line tells when each starts and
# ends, and once all have ended the logs follow whole, one after the other in
# the order above, then each stage's result and time, and the line
# "stages: N passed, N skipped, N failed, in N s". The exit status is 0
# only when no stage failed (and, with --ci, none was skipped).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 1
ci=0
[ "${1:-}" = "--ci" ] && ci=1
started=$SECONDS

if [ $ci -eq 1 ]; then scripts/install/install-deps.sh all; else scripts/install/install-deps.sh; fi ||
  exit 1

stages=(release unoptimised sanitizers fuzz valgrind windows format)  # the order of the report
cores=$(nproc 2>/dev/null || echo 2)
at_once=$((cores / 2))
[ $at_once -ge 2 ] || at_once=2
at_once=${DISCVEIL_STAGES:-$at_once}
[ "$at_once" -le ${#stages[@]} ] || at_once=${#stages[@]}
jobs=$(((2 * cores + at_once - 1) / at_once))
[ "$at_once" -gt 1 ] || jobs=$cores
[ "$jobs" -ge 2 ] || jobs=2
jobs=${DISCVEIL_JOBS:-$jobs}
export DISCVEIL_JOBS=$jobs
logs=$top/build/stage-logs
rm -rf "$logs"
mkdir -p "$logs"

optional() { [ $ci -eq 1 ] && echo "" || echo "--optional"; }
# The status a stage ends with when it skipped itself.
skipped_status=77

stage_release() {
  cmake --preset release >/dev/null && cmake --build --preset release -j"$jobs" &&
    ctest --preset release -j"$jobs" -LE fault && scripts/ci/fault-tests.sh --preset release
}
stage_unoptimised() {
  cmake --preset dev >/dev/null && cmake --build --preset dev -j"$jobs" &&
    ctest --preset dev -j"$jobs" -L 'unit|e2e'
}
stage_sanitizers() { scripts/ci/sanitizer-run.sh; }
# shellcheck disable=SC2046
stage_fuzz() { scripts/ci/fuzz.sh $(optional); }
# shellcheck disable=SC2046
stage_valgrind() { scripts/ci/valgrind-run.sh $(optional); }
stage_windows() {
  if [ $ci -eq 1 ]; then
    scripts/ci/windows-stage.sh --require
  elif command -v wine >/dev/null; then
    scripts/ci/windows-stage.sh
  else
    echo "windows: SKIPPED (Wine is not installed; scripts/install/install-deps.sh all installs it)"
    return $skipped_status
  fi
}
stage_format() {
  if ! command -v clang-format >/dev/null; then
    [ $ci -eq 1 ] && { echo "clang-format missing"; return 1; }
    echo "format: SKIPPED: clang-format missing"
    return $skipped_status
  fi
  local files
  files=$(git ls-files '*.cpp' '*.h' '*.c')
  # shellcheck disable=SC2086
  clang-format --dry-run --Werror $files && echo "format: $(echo "$files" | wc -l) files as clang-format writes them"
}

# The order in which ready stages start: the longest first, so that they do
# not end up running alone at the end.
start_order=(release fuzz windows sanitizers unoptimised valgrind format)
declare -A needs=([valgrind]=unoptimised [windows]=release)
declare -A state began took pid_stage
for s in "${stages[@]}"; do state[$s]=waiting; done

# Each stage runs in a process group of its own (job control on), so that an
# interrupt stops every stage with all it started.
set -m
stop_all() {
  for pid in "${!pid_stage[@]}"; do kill -TERM -- "-$pid" 2>/dev/null; done
  echo "test-all: interrupted"
  exit 130
}
trap stop_all INT TERM

clock() { date +%H:%M:%S; }
running=0
echo "test-all: ${#stages[@]} stages, up to $at_once at a time, $jobs jobs each; logs in $logs"
while :; do
  for s in "${start_order[@]}"; do
    [ "${state[$s]}" = waiting ] || continue
    need=${needs[$s]:-}
    if [ -n "$need" ]; then
      case ${state[$need]} in
        passed) ;;
        failed | not-run | skipped)
          state[$s]=not-run
          took[$s]=0
          echo "needs the $need stage, which did not pass" >"$logs/$s.log"
          echo "$(clock) ==== stage $s: NOT RUN ($need ${state[$need]})"
          continue ;;
        *) continue ;;
      esac
    fi
    [ $running -lt "$at_once" ] || continue
    began[$s]=$SECONDS
    "stage_$s" </dev/null >"$logs/$s.log" 2>&1 &
    pid_stage[$!]=$s
    state[$s]=running
    running=$((running + 1))
    echo "$(clock) ==== stage $s: started"
  done
  [ $running -gt 0 ] || break
  finished=""
  wait -n -p finished
  status=$?
  [ -n "$finished" ] || continue
  s=${pid_stage[$finished]}
  unset "pid_stage[$finished]"
  running=$((running - 1))
  took[$s]=$((SECONDS - began[$s]))
  if [ $status -eq 0 ]; then
    state[$s]=passed
  elif [ $status -eq $skipped_status ] && [ $ci -eq 0 ]; then
    state[$s]=skipped
  else
    state[$s]=failed
  fi
  echo "$(clock) ==== stage $s: ${state[$s]^^} in ${took[$s]} s"
done
trap - INT TERM

passed=0
skipped=0
failed=0
failures=""
for s in "${stages[@]}"; do
  echo
  echo "==== stage $s: log ($logs/$s.log)"
  cat "$logs/$s.log"
  echo "==== stage $s: ${state[$s]^^} in ${took[$s]} s"
done
echo
echo "==== summary"
for s in "${stages[@]}"; do
  printf '  %-12s %-8s %4d s\n' "$s" "${state[$s]}" "${took[$s]}"
  if [ "${state[$s]}" = passed ]; then
    passed=$((passed + 1))
  elif [ "${state[$s]}" = skipped ]; then
    skipped=$((skipped + 1))
  else
    failed=$((failed + 1))
    failures="$failures $s"
  fi
done
[ -n "$failures" ] && echo "failed stages:$failures"
echo "stages: $passed passed, $skipped skipped, $failed failed, in $((SECONDS - started)) s"
[ $failed -eq 0 ]
