#!/usr/bin/env bash
# Times whole discveil processes against the I/O floor on the benchmark
# inputs of scripts/bench/gen_bench_inputs.py, and reports the instructions per
# echoed line and the peak memory.
#
#   scripts/bench/compare-cp.sh [--binary PATH] [--reps N] [--dir DIR]
#
#   --binary  the discveil to time (default build/release/src/discveil)
#   --reps    repetitions of every command (default 41)
#   --dir     scratch folder (default a new one under ${TMPDIR:-/tmp}); the
#             file system it is on decides what fsync costs
#
# For every input these commands run interleaved, in rotating order, each in
# a folder holding the input as JWC_TEMP.TXT (put back before each run,
# untimed):
#   cp         cp JWC_TEMP.TXT copy.txt
#   floor      bench/copy_floor.c built static: read the file, write the work
#              file, fsync it and rename it over the exchange file, as
#              discveil's copy-back does, and nothing else
#   no-fsync   the same without the fsync: what the fsync costs
#   discveil   discveil at trace level 0
# Each time is the wall-clock time from spawning the process to reaping it;
# the report gives medians and discveil's ratio to cp and to the floor. The
# inputs: the three benchmark files, and one line (a single circle) for
# what a run costs to start. Then, where valgrind is installed, the
# instructions discveil executes on records.txt, per line overall and per
# line added (against its first half), and the peak resident memory of the
# largest accepted input (50000 lines of 253 characters).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
binary=$root/build/release/src/discveil
reps=41
scratch=

while [[ $# -gt 0 ]]; do
    case $1 in
        --binary) binary=$2; shift 2 ;;
        --reps) reps=$2; shift 2 ;;
        --dir) scratch=$2; shift 2 ;;
        -h|--help) sed -n '2,30p' "${BASH_SOURCE[0]}"; exit 0 ;;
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

python3 "$root/scripts/bench/gen_bench_inputs.py" "$scratch/inputs"
printf 'ci 0 0 1\r\n' >"$scratch/inputs/one-line.txt"
cc -O2 -static -o "$scratch/copy_floor" "$root/bench/copy_floor.c" 2>/dev/null ||
    cc -O2 -o "$scratch/copy_floor" "$root/bench/copy_floor.c"
cc -O2 -o "$scratch/peak_memory" "$root/bench/peak_memory.c"

python3 - "$binary" "$reps" "$scratch" <<'PY'
import os
import shutil
import statistics
import subprocess
import sys
import time

binary, reps, scratch = sys.argv[1], int(sys.argv[2]), sys.argv[3]
inputs = os.path.join(scratch, "inputs")
floor = os.path.join(scratch, "copy_floor")
env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
cp = shutil.which("cp")


def spawn(argv, cwd):
    """Seconds from spawning argv in cwd to reaping it; fails on a bad status."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv} failed with status {os.waitstatus_to_exitcode(status)}")
    return elapsed


def in_folder(folder, argv):
    old = os.getcwd()
    os.chdir(folder)
    try:
        return spawn(argv, folder)
    finally:
        os.chdir(old)


def trace_counts(name):
    work = os.path.join(scratch, "trace")
    os.makedirs(work, exist_ok=True)
    shutil.copyfile(os.path.join(inputs, name), os.path.join(work, "JWC_TEMP.TXT"))
    proc = subprocess.run([binary, "-t2"], cwd=work, env=env, capture_output=True, check=True)
    with open(os.path.join(work, "JWC_TEMP.$$$"), "rb") as f:
        comparisons = f.read().count(b"# ---CR(")
    return comparisons, proc.stdout.count(b"# 1st scan end")


def measure(name):
    folder = os.path.join(scratch, "run-" + name.split(".")[0])
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(inputs, name)
    exchange = os.path.join(folder, "JWC_TEMP.TXT")

    def fresh():
        shutil.copyfile(source, exchange)

    commands = {
        "cp": [cp, "JWC_TEMP.TXT", "copy.txt"],
        "floor": [floor],
        "no-fsync": [floor, "-n"],
        "discveil": [binary],
    }
    labels = list(commands)
    times = {label: [] for label in labels}
    for label in labels:  # one untimed warm-up each
        fresh()
        in_folder(folder, commands[label])
    for k in range(reps):
        for step in range(len(labels)):
            label = labels[(k + step) % len(labels)]
            fresh()
            times[label].append(in_folder(folder, commands[label]))
    return {label: statistics.median(t) for label, t in times.items()}, os.path.getsize(source)


def instructions(name):
    """Instructions discveil executes on an input, by callgrind."""
    folder = os.path.join(scratch, "callgrind")
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(name, os.path.join(folder, "JWC_TEMP.TXT"))
    proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", binary],
                          cwd=folder, env=env, capture_output=True, text=True, check=True)
    for line in proc.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1].replace(",", "").strip())
    sys.exit("callgrind printed no count")


print(f"binary {binary}")
print(f"scratch {scratch}  cores {os.cpu_count()}  repetitions {reps}")
comparisons, searches = trace_counts("geometry.txt")
print(f"geometry.txt: {comparisons} comparisons in the overlap pass, "
      f"{searches} searches with candidates")
print()
print(f"{'input':<14}{'bytes':>9}{'cp ms':>9}{'floor ms':>10}{'no-fsync':>10}"
      f"{'discveil ms':>13}{'/ cp':>7}{'/ floor':>9}   target")
targets = (("geometry.txt", "3x cp"), ("records.txt", "2x cp"), ("mixed.txt", "2.5x cp"),
           ("one-line.txt", "1.3x floor"))
for name, target in targets:
    m, size = measure(name)
    print(f"{name:<14}{size:>9}{m['cp'] * 1e3:>9.3f}{m['floor'] * 1e3:>10.3f}"
          f"{m['no-fsync'] * 1e3:>10.3f}{m['discveil'] * 1e3:>13.3f}"
          f"{m['discveil'] / m['cp']:>7.2f}{m['discveil'] / m['floor']:>9.2f}   {target}")
print("(the floor's fsync share is floor minus no-fsync)")

print()
if shutil.which("valgrind"):
    records = os.path.join(inputs, "records.txt")
    with open(records, "rb") as f:
        lines = f.read().splitlines(keepends=True)
    half = os.path.join(scratch, "records-half.txt")
    with open(half, "wb") as f:
        f.writelines(lines[: len(lines) // 2])
    whole, first = instructions(records), instructions(half)
    added = len(lines) - len(lines) // 2
    print(f"instructions on records.txt: {whole:,}, {whole / len(lines):.1f} per line; "
          f"{(whole - first) / added:.1f} per line added (target: 100 per echoed line)")
else:
    print("instructions: valgrind is not installed")

largest = os.path.join(scratch, "run-largest")
os.makedirs(largest, exist_ok=True)
with open(os.path.join(largest, "JWC_TEMP.TXT"), "wb") as f:
    f.write(("#" + "x" * 252 + "\r\n").encode() * 50000)
peak = int(subprocess.run([os.path.join(scratch, "peak_memory"), binary], cwd=largest, env=env,
                          capture_output=True, text=True, check=True).stdout)
print(f"peak resident memory on 50000 lines of 253 characters: {peak} KiB "
      f"({peak / 1024:.1f} MiB; target 16 MiB)")
PY
