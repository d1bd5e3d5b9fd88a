#!/usr/bin/env bash
# Builds the address+undefined-behaviour sanitizer preset (asan: every
# target with -fsanitize=address,undefined -fno-sanitize-recover=all) and
# runs the whole CTest suite with it: unit, end-to-end, fault-injection and
# fuzz-replay tests, every run of the binary sanitized too. Then the thread
# sanitizer preset (tsan) builds and runs the tests of the whole drawing's
# worker threads.
#
#   scripts/ci/sanitizer-run.sh [--optional] [ctest arguments...]
#
# With --optional it skips, with a message and status 77, when the compiler
# cannot link sanitized programs (Debian's g++ brings libasan and libubsan);
# without, that is an error. DISCVEIL_JOBS sets the build and test jobs
# (default: the cores).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
optional=0
if [[ ${1:-} == --optional ]]; then optional=1; shift; fi

probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
echo 'int main() { return 0; }' >"$probe_dir/probe.cpp"
if ! "${CXX:-c++}" -fsanitize=address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" \
        >/dev/null 2>&1 || ! "$probe_dir/probe"; then
    if [[ $optional -eq 1 ]]; then
        echo "sanitizers: SKIPPED: ${CXX:-c++} cannot build with -fsanitize=address,undefined"
        exit 77
    fi
    echo "sanitizers: FAILED: ${CXX:-c++} cannot build with -fsanitize=address,undefined" >&2
    exit 1
fi

jobs=${DISCVEIL_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"

# Every finding ends the process with an error; leaks are findings too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
ctest --preset asan -j"$jobs" "$@"

# A data race is a finding: the first ends the process with an error.
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$jobs"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} ctest --preset tsan -j"$jobs"
