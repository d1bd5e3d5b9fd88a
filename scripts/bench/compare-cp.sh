#!/usr/bin/env bash
# Times whole discveil processes against the I/O floor on the benchmark
# inputs of scripts/bench/gen_bench_inputs.py, and reports the instructions per
# echoed line and the peak memory.
#
#   scripts/bench/compare-cp.sh [--binary PATH] [--other PATH] [--reps N] [--dir DIR]
#                               [--inputs NAME,NAME...]
#
#   --binary  the discveil to time (default build/release/src/discveil)
#   --other   a second discveil timed in the same rounds (a build of another
#             tree: before against after, from one interleaved run)
#   --reps    rounds (default 41)
#   --dir     scratch folder (default a new one under ${TMPDIR:-/tmp}); the
#             file system it is on decides what fsync costs
#   --inputs  the inputs to time, by name (default all of them)
#
# The commands, each in its own folder:
#   floor      bench/copy_floor.c built static: read the exchange file, write
#              it to a new work file in whole 64 KiB blocks, fsync it, close
#              it, rename it over the exchange file; nothing else
#   no-fsync   the same without the fsync: what the fsync costs
#   cp         cp JWC_TEMP.TXT copy.txt (a dynamically linked program that
#              copies inside the kernel and neither flushes nor renames: a
#              second yardstick only)
#   discveil   discveil at trace level 0 (and "other", with --other)
# Before every round, untimed, each folder is emptied and gets a freshly
# written exchange file, flushed to the disk, so that no command's fsync waits
# behind the write-back of an earlier round's files. Then the commands run
# once each, in an order that rotates from round to round. Each time is the
# wall-clock time from spawning the process to reaping it. The report gives
# the median time of every command and, for discveil, the median of the
# per-round ratios to the floor and to cp, with the one-minute load average
# of /proc/loadavg as the input's rounds began and ended (the machine may be
# shared: more rounds, and read the medians beside the load).
#
# Then, where valgrind is installed, callgrind's instruction counts: per line
# added on records.txt (against its first half), and per echoed line added on
# the two echo inputs. Last the peak resident memory on the largest accepted
# input (50000 lines of 253 characters).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
binary=$root/build/release/src/discveil
other=
reps=41
scratch=
inputs=geometry.txt,records.txt,mixed.txt,echo-long.txt,echo-short.txt,one-line.txt

while [[ $# -gt 0 ]]; do
    case $1 in
        --binary) binary=$2; shift 2 ;;
        --other) other=$2; shift 2 ;;
        --reps) reps=$2; shift 2 ;;
        --dir) scratch=$2; shift 2 ;;
        --inputs) inputs=$2; shift 2 ;;
        -h|--help) sed -n '2,40p' "${BASH_SOURCE[0]}"; exit 0 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
for b in "$binary" ${other:+"$other"}; do
    if [[ ! -x $b ]]; then
        echo "no discveil at $b (cmake --preset release && cmake --build --preset release)" >&2
        exit 2
    fi
done
binary=$(absolute "$binary")
[[ -n $other ]] && other=$(absolute "$other")
if [[ -z $scratch ]]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/discveil-compare.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
fi
mkdir -p "$scratch"

python3 "$root/scripts/bench/gen_bench_inputs.py" "$scratch/inputs"
printf 'ci 0 0 1\r\n' >"$scratch/inputs/one-line.txt"
if ! cc -O2 -static -o "$scratch/copy_floor" "$root/bench/copy_floor.c"; then
    echo "cannot build the floor as a static program (is libc6-dev installed?)" >&2
    exit 2
fi
cc -O2 -o "$scratch/peak_memory" "$root/bench/peak_memory.c"

python3 - "$binary" "$other" "$reps" "$scratch" "$inputs" <<'PY'
import os
import shutil
import statistics
import subprocess
import sys
import time

binary, other, reps, scratch, names = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
inputs = os.path.join(scratch, "inputs")
floor = os.path.join(scratch, "copy_floor")
env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
cp = shutil.which("cp")
programs = ["discveil"] + (["other"] if other else [])


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def spawn(argv, folder):
    """Seconds from spawning argv in folder to reaping it; fails on a bad status."""
    old = os.getcwd()
    os.chdir(folder)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, env)
        _, status = os.waitpid(pid, 0)
        elapsed = time.perf_counter() - start
    finally:
        os.chdir(old)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv} failed with status {os.waitstatus_to_exitcode(status)}")
    return elapsed


def lay_fresh(folder, data):
    """Empties the folder and writes the exchange file anew, flushed to the disk."""
    for entry in os.listdir(folder):
        os.unlink(os.path.join(folder, entry))
    with open(os.path.join(folder, "JWC_TEMP.TXT"), "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())


def measure(name):
    with open(os.path.join(inputs, name), "rb") as f:
        data = f.read()
    commands = {
        "floor": [floor],
        "no-fsync": [floor, "-n"],
        "cp": [cp, "JWC_TEMP.TXT", "copy.txt"],
        "discveil": [binary],
    }
    if other:
        commands["other"] = [other]
    labels = list(commands)
    folders = {}
    for label in labels:
        folders[label] = os.path.join(scratch, "run-" + name.split(".")[0] + "-" + label)
        os.makedirs(folders[label], exist_ok=True)
    times = {label: [] for label in labels}

    def round_of(k, timed):
        for label in labels:
            lay_fresh(folders[label], data)
        for step in range(len(labels)):
            label = labels[(k + step) % len(labels)]
            elapsed = spawn(commands[label], folders[label])
            if timed:
                times[label].append(elapsed)

    round_of(0, False)  # one untimed warm-up round
    load_before = load()
    for k in range(reps):
        round_of(k, True)
    load_after = load()
    medians = {label: statistics.median(t) for label, t in times.items()}
    ratios = {}
    for program in programs:
        for base in ("floor", "cp"):
            ratios[program, base] = statistics.median(
                p / b for p, b in zip(times[program], times[base]))
    return medians, ratios, len(data), (load_before, load_after)


def instructions(path):
    """Instructions discveil executes on an input, by callgrind."""
    folder = os.path.join(scratch, "callgrind")
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(path, os.path.join(folder, "JWC_TEMP.TXT"))
    proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", binary],
                          cwd=folder, env=env, capture_output=True, text=True, check=True)
    for line in proc.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1].replace(",", "").strip())
    sys.exit("callgrind printed no count")


def per_line_added(name):
    """(instructions on the whole input, per line, per line of its second half)."""
    with open(os.path.join(inputs, name), "rb") as f:
        lines = f.read().splitlines(keepends=True)
    half = os.path.join(scratch, "half-" + name)
    with open(half, "wb") as f:
        f.writelines(lines[: len(lines) // 2])
    whole, first = instructions(os.path.join(inputs, name)), instructions(half)
    return whole, whole / len(lines), (whole - first) / (len(lines) - len(lines) // 2)


print(f"binary {binary}")
if other:
    print(f"other  {other}")
print(f"scratch {scratch}  cores {os.cpu_count()}  rounds {reps}")
print()
targets = {"records.txt": "1.3x floor", "echo-long.txt": "1.3x floor", "echo-short.txt": "1.3x floor",
           "mixed.txt": "1.8x floor"}
head = f"{'input':<15}{'bytes':>9}{'floor':>8}{'no-fsync':>9}{'cp':>8}"
for program in programs:
    head += f"{program:>10}{'/floor':>8}{'/cp':>6}"
print(head + f"{'load':>11}   target")
for name in names.split(","):
    m, r, size, (before, after) = measure(name)
    row = (f"{name:<15}{size:>9}{m['floor'] * 1e3:>8.3f}{m['no-fsync'] * 1e3:>9.3f}"
           f"{m['cp'] * 1e3:>8.3f}")
    for program in programs:
        row += f"{m[program] * 1e3:>10.3f}{r[program, 'floor']:>8.2f}{r[program, 'cp']:>6.2f}"
    print(row + f"{before:>6.1f}-{after:<4.1f}   {targets.get(name, '')}", flush=True)
print("(ms: median wall-clock times; /floor, /cp: medians of the per-round ratios; "
      "load: one-minute load average as the rounds began and ended)")

print()
if shutil.which("valgrind"):
    for name, what in (("records.txt", "line"), ("echo-short.txt", "echoed line"),
                       ("echo-long.txt", "echoed line")):
        whole, per_line, added = per_line_added(name)
        print(f"instructions on {name}: {whole:,}, {per_line:.1f} per line; "
              f"{added:.1f} per {what} added")
    print("(target: 60 per echoed line)")
else:
    print("instructions: valgrind is not installed")

largest = os.path.join(scratch, "run-largest")
os.makedirs(largest, exist_ok=True)
shutil.copyfile(os.path.join(inputs, "echo-long.txt"), os.path.join(largest, "JWC_TEMP.TXT"))
peak = int(subprocess.run([os.path.join(scratch, "peak_memory"), binary], cwd=largest, env=env,
                          capture_output=True, text=True, check=True).stdout)
print(f"peak resident memory on 50000 lines of 253 characters: {peak} KiB "
      f"({peak / 1024:.1f} MiB; target 16 MiB)")
PY
