#!/usr/bin/env bash
# Times whole discveil processes against the same occlusion job done with a
# general 2-D geometry library (bench/peer_shapely.py, Shapely on GEOS), on
# the benchmark inputs of scripts/bench/gen_bench_inputs.py.
#
#   scripts/bench/compare-peer.sh [--binary PATH] [--reps N] [--dir DIR] [--python PY]
#                         [--segments N] [--cgal PATH] [--bench PATH]
#
#   --binary  the discveil to time (default build/release/src/discveil, from
#             cmake --preset release && cmake --build --preset release);
#             a lone argument without a switch is taken as this path too
#   --reps    repetitions of every command (default 41)
#   --dir     scratch folder (default a new one under ${TMPDIR:-/tmp})
#   --python  the Python that has Debian's Shapely (default /usr/bin/python3;
#             scripts/install/install-deps-peer.sh installs it)
#   --segments  the peer's segments a full curve (default its own, 4096)
#   --cgal    the exact peer (default build/bench/bench/peer_cgal, which the
#             bench preset builds where CGAL is installed); left out when absent
#   --bench   discveil's benchmarks (default build/bench/bench/discveil_bench),
#             for the geometry's time in memory against the exact peer's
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
#
# The exact peer (bench/peer_cgal.cpp: CGAL's exact circular kernel, circles
# as exact arcs, crossings as exact algebraic points) lays circles only: it
# is checked on the circle inputs and the circle stacks of peer_check.py,
# timed as a third command on geometry.txt and mixed.txt, and its geometry's
# time in memory (the median of 21 runs in one process) is set against
# discveil's whole pass in memory (BM_PassFast/geometry of discveil_bench,
# the median of 5 repetitions), in 7 alternating rounds: the medians of
# both and of the per-round ratios, beside the load.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
binary=$root/build/release/src/discveil
reps=41
scratch=
python=/usr/bin/python3
segments=4096
cgal=$root/build/bench/bench/peer_cgal
bench=$root/build/bench/bench/discveil_bench

while [[ $# -gt 0 ]]; do
    case $1 in
        --binary) binary=$2; shift 2 ;;
        --reps) reps=$2; shift 2 ;;
        --dir) scratch=$2; shift 2 ;;
        --python) python=$2; shift 2 ;;
        --segments) segments=$2; shift 2 ;;
        --cgal) cgal=$2; shift 2 ;;
        --bench) bench=$2; shift 2 ;;
        -h|--help) sed -n '2,48p' "${BASH_SOURCE[0]}"; exit 0 ;;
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
if [[ -x $cgal ]]; then
    cgal=$(cd "$(dirname "$cgal")" && pwd)/$(basename "$cgal")
    echo "visible length, discveil against the exact peer:"
    python3 "$root/bench/peer_check.py" --binary "$binary" --cgal "$cgal" --random 8 \
        "$root/examples/JWC_TEMP.TXT" "$scratch/inputs/geometry.txt" "$scratch/inputs/mixed.txt"
    echo
else
    echo "no exact peer at $cgal (cmake --preset bench && cmake --build --preset bench, with CGAL)"
    cgal=
fi
[[ -x $bench ]] || bench=

python3 - "$binary" "$reps" "$scratch" "$python" "$root/bench/peer_shapely.py" "$segments" \
    "$cgal" "$bench" <<'PY'
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

binary, reps, scratch, python, peer = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
segments = ["--segments", sys.argv[6]]
cgal, bench = sys.argv[7], sys.argv[8]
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
    if cgal and name != "ellipses.txt":
        commands["exact"] = [cgal]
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
    ratios = {label: [p / d for p, d in zip(times[label], times["discveil"])]
              for label in labels if label != "discveil"}
    return times, ratios, os.path.getsize(source)


print(f"binary {binary}")
print(f"peer   {python} {peer} {' '.join(segments)}")
print(f"scratch {scratch}  cores {os.cpu_count()}  repetitions {reps}  "
      f"load {' '.join(f'{x:.1f}' for x in os.getloadavg())}")
print()
print(f"{'input':<14}{'bytes':>9}{'discveil ms':>13}{'peer':>7}{'ms':>9}{'ratio':>8}"
      f"{'pair ratios: median':>21}{'min':>7}{'max':>7}")
for name in ("geometry.txt", "mixed.txt", "ellipses.txt"):
    times, ratios, size = measure(name)
    d = statistics.median(times["discveil"])
    for label, r in ratios.items():
        p = statistics.median(times[label])
        print(f"{name:<14}{size:>9}{d * 1e3:>13.3f}{label:>7}{p * 1e3:>9.3f}{p / d:>8.1f}"
              f"{statistics.median(r):>21.2f}{min(r):>7.2f}{max(r):>7.2f}")
print("(ms: medians of the whole-process wall-clock times; ratio: peer median / discveil median; "
      "peer: the Shapely one, or the exact one)")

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

if cgal and bench:
    def exact_geometry_ms():
        shutil.copyfile(os.path.join(inputs, "geometry.txt"), os.path.join(folder, "JWC_TEMP.TXT"))
        proc = subprocess.run([cgal, "--stats", "--repeat", "21"], cwd=folder, env=env,
                              capture_output=True, text=True, check=True)
        last = proc.stderr.splitlines()[-1]
        return float(last.split("geometry ")[1].split(" ms")[0])

    def discveil_pass_ms():
        out = os.path.join(scratch, "bench.json")
        subprocess.run([bench, "--benchmark_filter=BM_PassFast/geometry$", "--benchmark_repetitions=5",
                        f"--benchmark_out={out}", "--benchmark_out_format=json"], env=env,
                       capture_output=True, check=True)
        with open(out) as f:
            runs = json.load(f)["benchmarks"]
        median = next(b for b in runs if b.get("aggregate_name") == "median")
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[median["time_unit"]]
        return median["real_time"] * scale

    load_before = os.getloadavg()[0]
    exact, ours = [], []
    for k in range(7):
        pair = (exact_geometry_ms, discveil_pass_ms) if k % 2 == 0 else (discveil_pass_ms,
                                                                         exact_geometry_ms)
        values = {f: f() for f in pair}
        exact.append(values[exact_geometry_ms])
        ours.append(values[discveil_pass_ms])
    per_round = [o / e for o, e in zip(ours, exact)]
    print()
    print(f"geometry.txt in memory: discveil's whole pass {statistics.median(ours):.3f} ms, the exact "
          f"peer's geometry {statistics.median(exact):.3f} ms; discveil / exact peer "
          f"{statistics.median(per_round):.2f} (per-round {min(per_round):.2f} to "
          f"{max(per_round):.2f}; target 0.5); load {load_before:.1f}-{os.getloadavg()[0]:.1f}")
PY
