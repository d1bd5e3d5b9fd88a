#!/usr/bin/env bash
# valgrind memcheck over a handful of end-to-end runs of the real binary
# (the dev preset: -O0 with debug information), each in a fresh temporary
# directory: the bundled example, crossings with ellipses and arcs, offset
# mode with trace lines, standard-output traces and every switch kind, the
# circle limit and the table limit, the line-limit overflow, a missing exchange file, a work-file name
# taken by a directory, long lines with NUL bytes under a lower-case name,
# and a write failure under a file-size limit.
#
#   scripts/ci/valgrind-run.sh [--optional] [--binary PATH]
#
# Fails on any memcheck error or leak (definite, indirect or possible), or
# on an exit status other than the one each case must end with. With
# --optional it skips, with a message and status 77, when valgrind is not
# installed (scripts/install/install-deps-robustness.sh installs it).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
optional=0
binary=""
while [[ $# -gt 0 ]]; do
    case $1 in
        --optional) optional=1 ;;
        --binary) binary=$(realpath "$2"); shift ;;
        *) echo "usage: $0 [--optional] [--binary PATH]" >&2; exit 2 ;;
    esac
    shift
done

if ! command -v valgrind >/dev/null 2>&1; then
    if [[ $optional -eq 1 ]]; then
        echo "valgrind: SKIPPED: valgrind not found (scripts/install/install-deps-robustness.sh installs it)"
        exit 77
    fi
    echo "valgrind: FAILED: valgrind not found (scripts/install/install-deps-robustness.sh installs it)" >&2
    exit 1
fi

if [[ -z $binary ]]; then
    cd "$root"
    cmake --preset dev >/dev/null
    cmake --build --preset dev --target discveil -j"${DISCVEIL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
    binary=$root/build/dev/src/discveil
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0

crlf() { sed 's/$/\r/'; }

# case NAME EXPECTED-STATUS [ULIMIT-F] -- ARGS... ; the exchange file is set up
# by the caller in $dir before the call.
memcheck() {
    local name=$1 expected=$2 limit=$3
    shift 3
    local log=$scratch/$name.valgrind status=0
    (
        cd "$dir"
        if [[ $limit != - ]]; then trap '' XFSZ; ulimit -f "$limit"; fi
        valgrind --quiet --error-exitcode=99 --leak-check=full \
            --show-leak-kinds=definite,indirect,possible \
            --errors-for-leak-kinds=definite,indirect,possible \
            --track-origins=yes --log-file="$log" "$binary" "$@" >/dev/null 2>"$scratch/$name.stderr"
    ) || status=$?
    if [[ $status -eq $expected && ! -s $log ]]; then
        passed=$((passed + 1))
        echo "valgrind: $name: clean (status $status)"
    else
        failed=$((failed + 1))
        echo "valgrind: $name: FAILED (status $status, expected $expected)" >&2
        cat "$log" "$scratch/$name.stderr" >&2 || true
    fi
}

newdir() { dir=$scratch/$1; mkdir -p "$dir"; }

newdir example
cp "$root/examples/JWC_TEMP.TXT" "$dir/"
memcheck example 0 -

newdir crossings
printf '%s\n' hq lc3 lt2 'ci 0 0 10' 'ci 8 0 6' 'ci 4 5 5 0 0 0.5 30' 'ci 0 0 12 30 200 1 0' \
    'ci 3 -2 4' 'cn0 2.5 2.5 0.5 1' 'other record' | crlf >"$dir/JWC_TEMP.TXT"
memcheck crossings 0 -

newdir offset-traced
printf '%s\n' '# comment' z bz 'ci 0 0 5' 'ci 4 0 5' 'ci 2 3 2' 'ci 2 3 9 0 0 0.3 45' | crlf \
    >"$dir/JWC_TEMP.TXT"
memcheck offset-traced 0 - -h0 -a2.5 -t1 -c1

newdir stdout-traces
printf '%s\n' 'ci 0 0 5' 'ci 3 0 5' 'ci 6 0 5' | crlf >"$dir/JWC_TEMP.TXT"
memcheck stdout-traces 0 - -t3 -x /H2 -A -b -d -e -m -s -w -t2

newdir circle-limit
{
    for k in 0 1 2 3; do echo "ci $((k * 5)).5 3 30"; done
    for k in $(seq 0 15); do echo "ci $((k * 4 - 30)) 28 $((3 + k % 5))"; done
} | crlf >"$dir/JWC_TEMP.TXT"
memcheck circle-limit 0 -

# Large circles, then small ones on their common outline: the table fills up
# (30 entries) before the circle limit.
newdir table-limit
printf 'ci %s\n' '0.295 2.969 30' '5.672 0.891 30' '6.602 3.521 30' '5.780 2.924 30' \
    '-28.509 -9.339 4.221' '14.724 26.138 3.085' '-22.388 -19.970 5.497' '-21.439 20.985 3.239' \
    '-13.215 26.933 5.579' '29.429 -5.827 10.982' '24.663 17.080 8.399' '4.292 29.691 7.806' \
    '10.565 -28.078 4.765' '16.639 24.963 6.680' '16.320 -25.173 6.106' '40 40 2' '0 0 1' |
    crlf >"$dir/JWC_TEMP.TXT"
memcheck table-limit 0 - -t1

newdir overflow
seq 50001 | sed 's/.*/ci 1 2 3/' | crlf >"$dir/JWC_TEMP.TXT"
memcheck overflow 1 -

newdir missing
memcheck missing 255 -

newdir work-directory
printf 'ci 0 0 1\r\n' >"$dir/JWC_TEMP.TXT"
mkdir "$dir/JWC_TEMP.\$\$\$"
memcheck work-directory 255 -

newdir long-lines
{
    printf 'x%.0s' $(seq 300); printf '\r\n'
    printf 'ab\0cd\r\nci 1\0 2 3\r\n'
    printf 'y%.0s' $(seq 3000); printf '\r\nci 0 0 4\r\nlast without end'
} >"$dir/jwc_temp.txt"
memcheck long-lines 0 -

newdir write-failure
seq 5000 | sed 's/$/ a record to echo, long enough to pass the file-size limit/' | crlf >"$dir/JWC_TEMP.TXT"
memcheck write-failure 1 64

echo "valgrind: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
