#!/usr/bin/env bash
# Runs the fault-injection tests of the real binary (tests/fault, CTest
# label "fault") and prints their figures: kill -9 iterations and outcomes,
# write-failure sizes, directory cases, edge-value runs, peak memory and
# bytes read for the oversized inputs, pairs of runs in one directory, links
# in the work file's place, failing fsync, closed standard descriptors and
# the run out of memory.
#
#   scripts/ci/fault-tests.sh [--preset NAME]     (default: release)
#
# Builds the preset first. With --preset asan the binary under test is the
# sanitized one. The release stage of scripts/test-all.sh runs the fault
# tests this way, and only this way; DISCVEIL_JOBS sets the jobs (default:
# the cores).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
preset=release
while [[ $# -gt 0 ]]; do
    case $1 in
        --preset) preset=$2; shift ;;
        *) echo "usage: $0 [--preset NAME]" >&2; exit 2 ;;
    esac
    shift
done
command -v python3 >/dev/null 2>&1 || { echo "fault tests: FAILED: python3 not found" >&2; exit 1; }

jobs=${DISCVEIL_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target discveil -j"$jobs"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# The kill -9 and oversized-input tests run alone (RUN_SERIAL): their figures are timings.
ctest --preset "$preset" -L fault -j"$jobs" --output-on-failure -V >"$log" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
    cat "$log"  # every test's whole output: the failing ones' tracebacks too
else
    grep -E 'figure: |FAIL: |: [0-9]+ passed, [0-9]+ failed' "$log" | sed 's/^[0-9]*: //'
fi
grep -E "tests passed|tests failed" "$log" || tail -n 4 "$log"
exit $status
