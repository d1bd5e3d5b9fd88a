#!/usr/bin/env bash
# Times whole discveil processes against a plain `cp` of the same file, the
# I/O floor, on the benchmark inputs of scripts/gen_bench_inputs.py.
#
#   scripts/compare-cp.sh [--binary PATH] [--reps N] [--dir DIR]
#
#   --binary  the discveil to time (default build/release/src/discveil)
#   --reps    repetitions of every command (default 41)
#   --dir     scratch folder (default a new one under ${TMPDIR:-/tmp}); the
#             file system it is on decides what fsync costs
#
# For every input the three commands run interleaved, in rotating order, in
# one scratch folder:
#   cp         cp input.txt copy.txt (the copy removed before each run)
#   discveil   discveil in a folder holding the input as JWC_TEMP.TXT (put
#              back before each run, untimed), at trace level 0: it reads the
#              file twice, writes the work file, fsyncs it and renames it
#   no-fsync   the same with fsync and fdatasync made no-ops by a preloaded
#              library, to show what the driver's fsync costs
# Each time is the wall-clock time from spawning the process to reaping it.
# The report gives medians, the ratio to cp and the fsync share. Before the
# timings, a trace run (-t2) on the geometry input counts the comparisons of
# the overlap pass and the searches that found candidates.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
binary=$root/build/release/src/discveil
reps=41
scratch=

while [[ $# -gt 0 ]]; do
    case $1 in
        --binary) binary=$2; shift 2 ;;
        --reps) reps=$2; shift 2 ;;
        --dir) scratch=$2; shift 2 ;;
        -h|--help) sed -n '2,25p' "${BASH_SOURCE[0]}"; exit 0 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

if [[ ! -x $binary ]]; then
    echo "no discveil at $binary (cmake --preset release && cmake --build --preset release)" >&2
    exit 2
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
if [[ -z $scratch ]]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/discveil-compare.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
fi
mkdir -p "$scratch"

python3 "$root/scripts/gen_bench_inputs.py" "$scratch/inputs"

# fsync and fdatasync as no-ops, for the no-fsync column.
preload=
if command -v cc >/dev/null 2>&1; then
    cat >"$scratch/nofsync.c" <<'EOF'
int fsync(int fd) { (void)fd; return 0; }
int fdatasync(int fd) { (void)fd; return 0; }
EOF
    if cc -shared -fPIC -O2 -o "$scratch/nofsync.so" "$scratch/nofsync.c"; then
        preload=$scratch/nofsync.so
    fi
fi

python3 - "$binary" "$reps" "$scratch" "$preload" <<'EOF'
import os
import shutil
import statistics
import sys
import time

binary, reps, scratch, preload = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
inputs = os.path.join(scratch, "inputs")
env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
cp = shutil.which("cp")


def spawn(argv, cwd, extra_env=None):
    """Seconds from spawning argv in cwd to reaping it; fails on a bad status."""
    e = dict(env, **(extra_env or {}))
    old = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, e)
        _, status = os.waitpid(pid, 0)
        elapsed = time.perf_counter() - start
    finally:
        os.chdir(old)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv} failed with status {os.waitstatus_to_exitcode(status)}")
    return elapsed


def trace_counts(name):
    work = os.path.join(scratch, "trace")
    os.makedirs(work, exist_ok=True)
    shutil.copyfile(os.path.join(inputs, name), os.path.join(work, "JWC_TEMP.TXT"))
    out = os.path.join(work, "stdout.txt")
    fd = os.open(out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    old = os.getcwd()
    os.chdir(work)
    try:
        pid = os.posix_spawn(binary, [binary, "-t2"], env,
                             file_actions=[(os.POSIX_SPAWN_DUP2, fd, 1)])
        os.waitpid(pid, 0)
    finally:
        os.chdir(old)
        os.close(fd)
    with open(os.path.join(work, "JWC_TEMP.$$$"), "rb") as f:
        comparisons = f.read().count(b"# ---CR(")
    with open(out, "rb") as f:
        searches = f.read().count(b"# 1st scan end")
    return comparisons, searches


def measure(name):
    folder = os.path.join(scratch, "run-" + name.split(".")[0])
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(inputs, name)
    local = os.path.join(folder, "input.txt")
    shutil.copyfile(source, local)
    exchange = os.path.join(folder, "JWC_TEMP.TXT")
    copy = os.path.join(folder, "copy.txt")

    def run_cp():
        if os.path.exists(copy):
            os.remove(copy)
        return spawn([cp, "input.txt", "copy.txt"], folder)

    def run_discveil(extra=None):
        shutil.copyfile(local, exchange)
        return spawn([binary], folder, extra)

    commands = [("cp", run_cp), ("discveil", run_discveil)]
    if preload:
        commands.append(("no-fsync", lambda: run_discveil({"LD_PRELOAD": preload})))
    times = {label: [] for label, _ in commands}
    for label, command in commands:  # one untimed warm-up each
        command()
    for k in range(reps):
        for step in range(len(commands)):
            label, command = commands[(k + step) % len(commands)]
            times[label].append(command())
    return {label: statistics.median(t) for label, t in times.items()}, os.path.getsize(source)


print(f"binary {binary}")
print(f"scratch {scratch}  cores {os.cpu_count()}  repetitions {reps}")
comparisons, searches = trace_counts("geometry.txt")
print(f"geometry.txt: {comparisons} comparisons in the overlap pass, "
      f"{searches} searches with candidates")
print()
header = f"{'input':<14}{'bytes':>9}{'cp ms':>9}{'discveil ms':>13}{'ratio':>7}"
if preload:
    header += f"{'no-fsync ms':>13}{'ratio':>7}{'fsync ms':>10}"
print(header)
for name, target in (("geometry.txt", 5.0), ("records.txt", 1.3), ("mixed.txt", 2.0)):
    medians, size = measure(name)
    line = (f"{name:<14}{size:>9}{medians['cp'] * 1e3:>9.3f}"
            f"{medians['discveil'] * 1e3:>13.3f}{medians['discveil'] / medians['cp']:>7.2f}")
    if preload:
        line += (f"{medians['no-fsync'] * 1e3:>13.3f}{medians['no-fsync'] / medians['cp']:>7.2f}"
                 f"{(medians['discveil'] - medians['no-fsync']) * 1e3:>10.3f}")
    print(f"{line}   (target: within {target:g}x of cp)")
EOF
