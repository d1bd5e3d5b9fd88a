#!/usr/bin/env bash
# Coverage-guided fuzzing of one whole pass in memory (record filter,
# occlusion engine, writer) with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, for a bounded time.
#
#   scripts/fuzz.sh [--optional] [--seconds N]      (FUZZ_SECONDS also sets N)
#
# Fails on a crash, a leak, a timeout, an out-of-memory or a broken
# invariant; each such input is copied into tests/fuzz/regressions/ (commit
# it with the fix) and printed in base64. Prints the executions and the
# coverage reached. With --optional it skips, with a message and status 0,
# when clang's libFuzzer is not installed (scripts/install-deps-robustness.sh
# installs it); without, a missing tool is an error.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
optional=0
seconds=${FUZZ_SECONDS:-120}
while [[ $# -gt 0 ]]; do
    case $1 in
        --optional) optional=1 ;;
        --seconds) seconds=$2; shift ;;
        *) echo "usage: $0 [--optional] [--seconds N]" >&2; exit 2 ;;
    esac
    shift
done

build=$root/build/fuzz
cxx=${FUZZ_CXX:-clang++}
mkdir -p "$build"

missing() {
    if [[ $optional -eq 1 ]]; then
        echo "fuzz: SKIPPED: $1 (scripts/install-deps-robustness.sh installs it)"
        exit 0
    fi
    echo "fuzz: FAILED: $1 (scripts/install-deps-robustness.sh installs it)" >&2
    exit 1
}

command -v "$cxx" >/dev/null 2>&1 || missing "$cxx not found"
probe=$build/probe.cpp
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' >"$probe"
"$cxx" -fsanitize=fuzzer,address,undefined "$probe" -o "$build/probe" >/dev/null 2>&1 ||
    missing "$cxx cannot link -fsanitize=fuzzer,address,undefined (package libclang-rt-14-dev)"

# The engine is instrumented for coverage; the checker and the entry point
# only for the sanitizers, so the coverage figures are the engine's. The
# geometry compares doubles, where tracing comparisons only costs time.
common=(-std=c++17 -O2 -g -fno-omit-frame-pointer -ffp-contract=off
        -fsanitize=address,undefined -fno-sanitize-recover=all
        -I"$root/src" -I"$root/tests/fuzz")
engine_sources=("$root"/src/records/*.cpp "$root"/src/occlusion/*.cpp "$root"/src/output/*.cpp
                "$root"/src/run/switches.cpp)
check_sources=("$root/tests/fuzz/pass_check.cpp" "$root/tests/fuzz/fuzz_target.cpp")

echo "fuzz: building with $("$cxx" --version | head -n1)"
rm -rf "$build/obj"
mkdir -p "$build/obj"
jobs=$(nproc 2>/dev/null || echo 2)
compile() {  # kind source
    local object
    object=$build/obj/$(echo "$2" | sed "s|^$root/||; s|/|_|g").o
    if [[ $1 == engine && $2 == */occlusion/* ]]; then
        "$cxx" "${common[@]}" -fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp \
            -c "$2" -o "$object"
    elif [[ $1 == engine ]]; then
        "$cxx" "${common[@]}" -fsanitize=fuzzer-no-link -c "$2" -o "$object"
    else
        "$cxx" "${common[@]}" -c "$2" -o "$object"
    fi
}
pids=()
failed=0
for source in "${engine_sources[@]}" "${check_sources[@]}"; do
    kind=engine
    [[ $source == */tests/fuzz/* ]] && kind=check
    compile "$kind" "$source" & pids+=($!)
    if [[ ${#pids[@]} -ge $jobs ]]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if [[ $failed -ne 0 ]]; then
    echo "fuzz: FAILED: the fuzz target does not compile" >&2
    exit 1
fi
"$cxx" -fsanitize=fuzzer,address,undefined "$build"/obj/*.o -o "$build/discveil_fuzz"

corpus=$build/corpus          # what this run learns; the seeds stay as they are
artifacts=$build/artifacts
rm -rf "$corpus" "$artifacts"
mkdir -p "$corpus" "$artifacts"
log=$build/fuzz.log

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
cores=$(nproc 2>/dev/null || echo 1)
workers=${FUZZ_JOBS:-$(( cores < 8 ? cores : 8 ))}
echo "fuzz: running for $seconds s with $workers worker(s) (log: $log)"
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=16384
         -dict="$root/tests/fuzz/discveil.dict" -artifact_prefix="$artifacts/")
if [[ $workers -gt 1 ]]; then
    # Fork mode stops at the first crash or leak; timeouts and running out of
    # memory must stop it as well.
    options+=(-fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
else
    options+=(-print_final_stats=1)
fi
status=0
"$build/discveil_fuzz" "${options[@]}" \
    "$corpus" "$root/tests/fuzz/corpus" "$root/tests/fuzz/regressions" >"$log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
if [[ -z $executions ]]; then
    executions=$(grep -oE '^#[0-9]+' "$log" | tail -n1 | tr -d '#' || true)
fi
faults=$(grep -oE 'oom/timeout/crash: [0-9]+/[0-9]+/[0-9]+' "$log" | tail -n1 | grep -oE '[0-9]+/[0-9]+/[0-9]+' || true)
if [[ -n $faults && $faults != 0/0/0 && $status -eq 0 ]]; then status=1; fi

# Coverage of the engine by everything the run kept, measured in one process
# (a corpus load runs every input once), and the functions it reached.
"$build/discveil_fuzz" -runs=0 -print_coverage=1 "$corpus" "$root/tests/fuzz/corpus" \
    "$root/tests/fuzz/regressions" >"$build/coverage.log" 2>&1 || { [[ $status -ne 0 ]] || status=1; }
edges=$(grep -oE '\([0-9]+ inline 8-bit counters\)' "$build/coverage.log" | grep -oE '[0-9]+' | head -n1)
inited=$(grep -E 'INITED' "$build/coverage.log" | tail -n1)
cov=$(echo "$inited" | grep -oE 'cov: [0-9]+' | grep -oE '[0-9]+' || true)
ft=$(echo "$inited" | grep -oE 'ft: [0-9]+' | grep -oE '[0-9]+' || true)
units=$(echo "$inited" | grep -oE 'corp: [0-9]+' | grep -oE '[0-9]+' || true)
percent=""
if [[ -n $cov && -n $edges && $edges -gt 0 ]]; then
    percent=$(awk -v c="$cov" -v e="$edges" 'BEGIN { printf " (%.1f%%)", 100 * c / e }')
fi
covered=$(grep -c '^COVERED_FUNC' "$build/coverage.log" || true)
uncovered=$(grep -c '^UNCOVERED_FUNC' "$build/coverage.log" || true)
echo "fuzz: ${executions:-?} executions in $seconds s, ${workers} worker(s); oom/timeout/crash ${faults:-0/0/0}"
echo "fuzz: coverage ${cov:-?} of ${edges:-?} engine edges${percent}, ${ft:-?} features, corpus ${units:-?} inputs"
echo "fuzz: functions reached: $covered of $((covered + uncovered)) (list: $build/coverage.log)"

findings=("$artifacts"/*)
if [[ $status -ne 0 || -e ${findings[0]} ]]; then
    grep -E 'ERROR: |INVARIANT: |SUMMARY: |runtime error' "$log" | head -n 20 >&2 || true
    for finding in "${findings[@]}"; do
        [[ -e $finding ]] || continue
        kept=$root/tests/fuzz/regressions/$(basename "$finding")
        cp "$finding" "$kept"
        echo "fuzz: kept $kept; base64:" >&2
        base64 "$finding" >&2
    done
    echo "fuzz: FAILED (libFuzzer status $status, full log $log)" >&2
    exit 1
fi
if [[ -z $executions || $executions -eq 0 ]]; then
    echo "fuzz: FAILED: no input was executed (log $log)" >&2
    exit 1
fi
echo "fuzz: passed"
