#!/usr/bin/env bash
# Coverage-guided fuzzing of the three fuzz targets (tests/fuzz) with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, for a bounded
# time shared out among them:
#   whole_pass  one whole pass in memory (record filter, engine, writer)
#   records     the record filter and the writer over a table filled
#               without geometry
#   geometry    a few curves decoded from bytes, laid through the overlap
#               pass, judged against closed-form circle geometry
#
#   scripts/fuzz.sh [--optional] [--seconds N] [--targets a,b,...]
#
# N seconds in all (FUZZ_SECONDS also sets it; 120 by default), an equal
# share for each target, run one after the other with FUZZ_JOBS workers
# each (at most 8, by default as many as there are cores). The targets are
# built by CMake from the project's own libraries and flags (the fuzz
# preset: clang, RelWithDebInfo, the sanitizers, the libraries instrumented
# for coverage); FUZZ_CXX names another clang++.
#
# Fails on a crash, a leak, a timeout, an out-of-memory or a broken
# invariant; each such input is copied into tests/fuzz/regressions/<target>/
# (commit it with the fix) and printed in base64. A target stops at its
# first finding; with FUZZ_KEEP_GOING=1 (long offline runs) it goes on and
# collects every finding until its time is up, and the run fails all the
# same. Prints, for each target,
# the executions, the executions per second per worker and the coverage
# reached. With --optional it skips, with a message and status 77, when
# clang's libFuzzer is not installed (scripts/install/install-deps-robustness.sh
# installs it); without, a missing tool is an error.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
optional=0
seconds=${FUZZ_SECONDS:-120}
targets=whole_pass,records,geometry
while [[ $# -gt 0 ]]; do
    case $1 in
        --optional) optional=1 ;;
        --seconds) seconds=$2; shift ;;
        --targets) targets=$2; shift ;;
        *) echo "usage: $0 [--optional] [--seconds N] [--targets a,b,...]" >&2; exit 2 ;;
    esac
    shift
done
IFS=, read -r -a names <<<"$targets"
for name in "${names[@]}"; do
    case $name in
        whole_pass | records | geometry) ;;
        *) echo "fuzz: no target $name (whole_pass, records, geometry)" >&2; exit 2 ;;
    esac
done

build=$root/build/fuzz
cxx=${FUZZ_CXX:-clang++}
mkdir -p "$build"

missing() {
    if [[ $optional -eq 1 ]]; then
        echo "fuzz: SKIPPED: $1 (scripts/install/install-deps-robustness.sh installs it)"
        exit 77
    fi
    echo "fuzz: FAILED: $1 (scripts/install/install-deps-robustness.sh installs it)" >&2
    exit 1
}

command -v "$cxx" >/dev/null 2>&1 || missing "$cxx not found"
command -v cmake >/dev/null 2>&1 || missing "cmake not found"
probe=$build/probe.cpp
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' >"$probe"
"$cxx" -fsanitize=fuzzer,address,undefined "$probe" -o "$build/probe" >/dev/null 2>&1 ||
    missing "$cxx cannot link -fsanitize=fuzzer,address,undefined (package libclang-rt-14-dev)"

jobs=$(nproc 2>/dev/null || echo 2)
echo "fuzz: building the fuzz preset with $("$cxx" --version | head -n1)"
compiler=()
[[ -n ${FUZZ_CXX:-} ]] && compiler=(-DCMAKE_CXX_COMPILER="$(command -v "$cxx")")
(cd "$root" && cmake --preset fuzz "${compiler[@]}" >"$build/configure.log" 2>&1) ||
    { cat "$build/configure.log" >&2; echo "fuzz: FAILED: configuring the fuzz preset" >&2; exit 1; }
(cd "$root" && cmake --build --preset fuzz -j"$jobs" >"$build/build.log" 2>&1) ||
    { tail -n 40 "$build/build.log" >&2; echo "fuzz: FAILED: the fuzz targets do not build" >&2; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
cores=$(nproc 2>/dev/null || echo 1)
workers=${FUZZ_JOBS:-$(( cores < 8 ? cores : 8 ))}
share=$(( seconds / ${#names[@]} ))
[[ $share -ge 1 ]] || share=1
fuzz=$root/tests/fuzz
echo "fuzz: $seconds s in all, $share s for each of ${names[*]}, $workers worker(s) each"

failed=0
for name in "${names[@]}"; do
    binary=$build/tests/fuzz/fuzz_$name
    run=$build/run/$name
    corpus=$run/corpus  # what this run learns; the seeds stay as they are
    artifacts=$run/artifacts
    log=$run/fuzz.log
    rm -rf "$run"
    mkdir -p "$corpus" "$artifacts"
    regressions=$fuzz/regressions/$name
    case $name in
        whole_pass) seeds=("$fuzz/corpus/whole_pass" "$regressions")
                    options=(-max_len=16384 -dict="$fuzz/discveil.dict") ;;
        records)    seeds=("$fuzz/corpus/records" "$fuzz/corpus/whole_pass" "$regressions")
                    options=(-max_len=16384 -dict="$fuzz/discveil.dict") ;;
        geometry)   seeds=("$fuzz/corpus/geometry" "$regressions")
                    # A scene is at most 62 bytes: start at full length.
                    options=(-max_len=64 -len_control=0) ;;
    esac
    options+=(-max_total_time="$share" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/")
    if [[ $workers -gt 1 && ${FUZZ_KEEP_GOING:-0} == 1 ]]; then
        options+=(-fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    elif [[ $workers -gt 1 ]]; then
        # Fork mode stops at the first crash or leak; timeouts and running
        # out of memory must stop it as well.
        options+=(-fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
    else
        options+=(-print_final_stats=1)
    fi
    echo "fuzz: $name: running for $share s (log: $log)"
    status=0
    "$binary" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?

    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    if [[ -z $executions ]]; then
        executions=$(grep -oE '^#[0-9]+' "$log" | tail -n1 | tr -d '#' || true)
    fi
    faults=$(grep -oE 'oom/timeout/crash: [0-9]+/[0-9]+/[0-9]+' "$log" | tail -n1 |
             grep -oE '[0-9]+/[0-9]+/[0-9]+' || true)
    if [[ -n $faults && $faults != 0/0/0 && $status -eq 0 ]]; then status=1; fi

    # Coverage of the program's libraries by everything the run kept,
    # measured in one process (a corpus load runs every input once), and the
    # functions it reached.
    "$binary" -runs=0 -print_coverage=1 "${options[0]}" "$corpus" "${seeds[@]}" \
        >"$run/coverage.log" 2>&1 || { [[ $status -ne 0 ]] || status=1; }
    edges=$(grep -oE '\([0-9]+ inline 8-bit counters\)' "$run/coverage.log" | grep -oE '[0-9]+' | head -n1)
    inited=$(grep -E 'INITED' "$run/coverage.log" | tail -n1)
    cov=$(echo "$inited" | grep -oE 'cov: [0-9]+' | grep -oE '[0-9]+' || true)
    ft=$(echo "$inited" | grep -oE 'ft: [0-9]+' | grep -oE '[0-9]+' || true)
    units=$(echo "$inited" | grep -oE 'corp: [0-9]+' | grep -oE '[0-9]+' || true)
    percent=""
    if [[ -n $cov && -n $edges && $edges -gt 0 ]]; then
        percent=$(awk -v c="$cov" -v e="$edges" 'BEGIN { printf " (%.1f%%)", 100 * c / e }')
    fi
    # The time the target ran: less than its share when a finding stopped it.
    ran=$(grep -oE 'time: [0-9]+s' "$log" | tail -n1 | grep -oE '[0-9]+' || true)
    [[ -n $ran && $ran -gt 0 && $ran -le $share ]] || ran=$share
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
    if [[ -z $rate && -n $executions ]]; then
        rate=$(awk -v n="$executions" -v s="$ran" -v w="$workers" 'BEGIN { printf "%.0f", n / s / w }')
    fi
    covered=$(grep -c '^COVERED_FUNC' "$run/coverage.log" || true)
    uncovered=$(grep -c '^UNCOVERED_FUNC' "$run/coverage.log" || true)
    echo "fuzz: $name: ${executions:-?} executions in $ran s, $workers worker(s), ${rate:-?} per second per worker; oom/timeout/crash ${faults:-0/0/0}"
    echo "fuzz: $name: coverage ${cov:-?} of ${edges:-?} edges of the program's libraries${percent}, ${ft:-?} features, corpus ${units:-?} inputs"
    echo "fuzz: $name: functions reached: $covered of $((covered + uncovered)) (list: $run/coverage.log)"

    findings=("$artifacts"/*)
    if [[ $status -ne 0 || -e ${findings[0]} ]]; then
        grep -E 'ERROR: |INVARIANT: |SUMMARY: |runtime error|invariant broken' "$log" | head -n 20 >&2 || true
        for finding in "${findings[@]}"; do
            [[ -e $finding ]] || continue
            kept=$regressions/$(basename "$finding")
            cp "$finding" "$kept"
            echo "fuzz: $name: kept $kept; base64:" >&2
            base64 "$finding" >&2
        done
        echo "fuzz: $name: FAILED (libFuzzer status $status, full log $log)" >&2
        failed=1
        continue
    fi
    if [[ -z $executions || $executions -eq 0 ]]; then
        echo "fuzz: $name: FAILED: no input was executed (log $log)" >&2
        failed=1
        continue
    fi
    echo "fuzz: $name: passed"
done
if [[ $failed -ne 0 ]]; then
    echo "fuzz: FAILED" >&2
    exit 1
fi
echo "fuzz: passed"
