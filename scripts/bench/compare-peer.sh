#!/usr/bin/env bash
# Times whole discveil processes against the same occlusion job done with a
# general 2-D geometry library (bench/peer_shapely.py, Shapely on GEOS), on
# the benchmark inputs of scripts/bench/gen_bench_inputs.py.
#
#   scripts/bench/compare-peer.sh [--binary PATH] [--reps N] [--dir DIR] [--python PY]
#                         [--segments N]
#
#   --binary  the discveil to time (default build/release/src/discveil, from
#             cmake --preset release && cmake --build --preset release);
#             a lone argument without a switch is taken as this path too
#   --reps    repetitions of every command (default 41)
#   --dir     scratch folder (default a new one under ${TMPDIR:-/tmp})
#   --python  the Python that has Debian's Shapely (default /usr/bin/python3;
#             scripts/install/install-deps-peer.sh installs it)
#   --segments  the peer's segments a full curve (default its own, 4096)
#
# Nothing is built here. First bench/peer_check.py runs both programs on the
# bundled example, the benchmark inputs and a few random stacks and prints
# their visible lengths side by side, so the two are seen doing the same job
# (it stops the run when a total differs by more than 1 %). Then, for each of
# geometry.txt (15 circles, every one crossing every other: the geometry's
# worst case), mixed.txt (the same circles among 50000 other records) and
# ellipses.txt, the two commands run interleaved, in alternating order, each
# in a folder holding the input as JWC_TEMP.TXT (put back before each run,
# untimed), after one untimed warm-up each:
#   discveil  discveil at trace level 0
#   peer      PY bench/peer_shapely.py
# Each time is the wall-clock time from spawning the process to reaping it.
# The report gives both medians, the ratio of the medians, and the median,
# smallest and largest of the per-repetition ratios (peer / discveil). Last,
# the peer's own timing of its phases (--stats) on geometry.txt, medians of
# five runs, shows how much of its time is the interpreter and the imports
# and how much the geometry.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
binary=$root/build/release/src/discveil
reps=41
scratch=
python=/usr/bin/python3
segments=4096

while [[ $# -gt 0 ]]; do
    case $1 in
        --binary) binary=$2; shift 2 ;;
        --reps) reps=$2; shift 2 ;;
        --dir) scratch=$2; shift 2 ;;
        --python) python=$2; shift 2 ;;
        --segments) segments=$2; shift 2 ;;
        -h|--help) sed -n '2,34p' "${BASH_SOURCE[0]}"; exit 0 ;;
        -*) echo "unknown argument: $1" >&2; exit 2 ;;
        *) binary=$1; shift ;;
    esac
done

if [[ ! -x $binary ]]; then
    echo "no discveil at $binary (cmake --preset release && cmake --build --preset release)" >&2
    exit 2
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
if ! "$python" -c 'import shapely.geometry, shapely.ops' 2>/dev/null; then
    echo "$python cannot import shapely (scripts/install/install-deps-peer.sh installs it)" >&2
    exit 2
fi
generator=$root/scripts/bench/gen_bench_inputs.py
if [[ ! -f $generator ]]; then
    echo "no input generator at $generator" >&2
    exit 2
fi
if [[ -z $scratch ]]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/discveil-peer.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
fi
mkdir -p "$scratch"

python3 "$generator" "$scratch/inputs"

echo "visible length, discveil against the peer:"
python3 "$root/bench/peer_check.py" --binary "$binary" --python "$python" --segments "$segments" --random 4 \
    "$root/examples/JWC_TEMP.TXT" "$scratch/inputs/geometry.txt" \
    "$scratch/inputs/ellipses.txt" "$scratch/inputs/mixed.txt"
echo

python3 - "$binary" "$reps" "$scratch" "$python" "$root/bench/peer_shapely.py" "$segments" <<'PY'
import os
import shutil
import statistics
import subprocess
import sys
import time

binary, reps, scratch, python, peer = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
segments = ["--segments", sys.argv[6]]
inputs = os.path.join(scratch, "inputs")
env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}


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


def measure(name):
    folder = os.path.join(scratch, "run-" + name.split(".")[0])
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(inputs, name)
    exchange = os.path.join(folder, "JWC_TEMP.TXT")
    commands = {"discveil": [binary], "peer": [python, peer] + segments}
    labels = list(commands)
    times = {label: [] for label in labels}

    def once(label):
        shutil.copyfile(source, exchange)
        elapsed = spawn(commands[label], folder)
        with open(exchange, "rb") as f:
            if f.read() == open(source, "rb").read():
                sys.exit(f"{label} left {name} as it was")
        return elapsed

    for label in labels:  # one untimed warm-up each
        once(label)
    for k in range(reps):
        for step in range(len(labels)):
            label = labels[(k + step) % len(labels)]
            times[label].append(once(label))
    ratios = [p / d for p, d in zip(times["peer"], times["discveil"])]
    return times, ratios, os.path.getsize(source)


print(f"binary {binary}")
print(f"peer   {python} {peer} {' '.join(segments)}")
print(f"scratch {scratch}  cores {os.cpu_count()}  repetitions {reps}  "
      f"load {' '.join(f'{x:.1f}' for x in os.getloadavg())}")
print()
print(f"{'input':<14}{'bytes':>9}{'discveil ms':>13}{'peer ms':>10}{'ratio':>8}"
      f"{'pair ratios: median':>21}{'min':>7}{'max':>7}")
for name in ("geometry.txt", "mixed.txt", "ellipses.txt"):
    times, ratios, size = measure(name)
    d, p = statistics.median(times["discveil"]), statistics.median(times["peer"])
    print(f"{name:<14}{size:>9}{d * 1e3:>13.3f}{p * 1e3:>10.3f}{p / d:>8.1f}"
          f"{statistics.median(ratios):>21.1f}{min(ratios):>7.1f}{max(ratios):>7.1f}")
print("(ms: medians of the whole-process wall-clock times; ratio: peer median / discveil median)")

folder = os.path.join(scratch, "run-geometry")
phases = {}
for _ in range(5):
    shutil.copyfile(os.path.join(inputs, "geometry.txt"), os.path.join(folder, "JWC_TEMP.TXT"))
    proc = subprocess.run([python, peer, "--stats"] + segments, cwd=folder, env=env, capture_output=True,
                          text=True, check=True)
    for part in proc.stderr.splitlines()[-1].removeprefix("peer: ").split(", "):
        label, value, _ = part.rsplit(" ", 2)
        phases.setdefault(label, []).append(float(value))
print()
print("the peer's own phases on geometry.txt, medians of 5 runs: " +
      ", ".join(f"{label} {statistics.median(v):.1f} ms" for label, v in phases.items()))
PY
