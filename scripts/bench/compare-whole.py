#!/usr/bin/env python3
"""Times discveil --all on whole drawings, beside the STRtree Shapely peer.

    scripts/bench/compare-whole.py [--binary PATH] [--reps N] [--peer-reps N]
                                   [--python PY] [--segments N] [--dir DIR] [--no-peer]
    scripts/bench/compare-whole.py --largest [--binary PATH] [--dir DIR] [--threads N]
    scripts/bench/compare-whole.py --threads 1,2,4,all [--reps N] [--peer-reps N]
                                   [--drawings NAME,...] [--no-peer] ...

The drawings come from scripts/bench/gen_whole_drawings.py --folder: site
plans of 2,500, 10,000 and 40,000 trees, a piping plan of 1,000 flanges
(10,000 curves) and 10,000 isometric ellipses. For each, discveil --all (at
trace level 0, so the exchange file is replaced) runs --reps times and the
peer (bench/peer_shapely_strtree.py under PY, default /usr/bin/python3 with
Debian's Shapely) --peer-reps times, interleaved, each run on a fresh copy
of the input (copied untimed), after one untimed warm-up of discveil. Each
time is the wall-clock time from spawning the process to reaping it; the
peak resident memory is the kernel's figure for the child. The report gives
the medians side by side, the growth t(40,000) / t(10,000) of discveil on
the site plans (the target: at most 4.5) and the peer / discveil ratio (the
target: at least 30). Both programs' visible pieces are counted as a check
that they did the same job (they need not agree exactly: the peer's
polygons are not discveil's curves).

--largest measures only the peak resident memory of discveil --all on the
largest input the mode accepts: a site plan of 938,900 trees in 999,932
lines (26.6 MB), against the target of at most the file's size plus 64 MiB;
with --threads N, of discveil --all --threads N ("all": without --threads).

--threads with a list compares numbers of threads: in each of --reps rounds
discveil --all --threads N runs once for each N of the list ("all": without
--threads, the machine's number), in an order that turns by one each
round, and, in the first --peer-reps rounds, the peer once. The report
gives per drawing the median time for each N, the median of the per-round
speed-ups t(1) / t(N) (when 1 is in the list) and of the per-round ratios
peer / discveil, and the load average before and after.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DRAWINGS = ["site-2500", "site-10000", "site-40000", "piping-1000", "iso-10000"]


def timed(command, folder, source):
    shutil.copyfile(source, os.path.join(folder, "JWC_TEMP.TXT"))
    start = time.perf_counter()
    subprocess.run(command, cwd=folder, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def peak_kib(command, folder, source):
    """The command's peak resident memory, measured in a run of its own by
    GNU time (a small launcher: a child forked from this Python would count
    the interpreter's pages it had before exec)."""
    if not os.path.exists("/usr/bin/time"):
        return 0
    shutil.copyfile(source, os.path.join(folder, "JWC_TEMP.TXT"))
    report = os.path.join(folder, "peak.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + command, cwd=folder,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(report) as f:
        return int(f.read().split()[-1])


def pieces(folder):
    with open(os.path.join(folder, "JWC_TEMP.TXT"), "rb") as f:
        return sum(1 for line in f if line.startswith(b"ci "))


# Trees of the largest site plan within the line limit of 1,000,000: with
# its header lines and the layer and colour lines among the trees it takes
# 999,932 lines.
LARGEST_TREES = 938900
LINE_LIMIT = 1000000


def largest(binary, work, threads=None):
    os.makedirs(work, exist_ok=True)
    source = os.path.join(work, "largest.txt")
    with open(source, "w", newline="") as f:
        subprocess.run([sys.executable, os.path.join(HERE, "gen_whole_drawings.py"), "site",
                        str(LARGEST_TREES), str(LARGEST_TREES)], check=True, stdout=f)
    with open(source, "rb") as f:
        lines = sum(1 for _ in f)
    if lines > LINE_LIMIT:
        sys.stderr.write("the largest plan has %d lines, over the limit\n" % lines)
        return 1
    run = os.path.join(work, "run")
    os.makedirs(run, exist_ok=True)
    print("load average at start: %.1f %.1f %.1f" % os.getloadavg())
    size_mib = os.path.getsize(source) / 2**20
    start = time.perf_counter()
    command = threads_command(binary, threads) if threads else [binary, "--all"]
    peak_mib = peak_kib(command, run, source) / 1024
    seconds = time.perf_counter() - start
    print("input: %d lines, %.1f MiB; run %.1f s (%s)" % (lines, size_mib, seconds,
                                                        " ".join(command[1:])))
    print("peak: %.1f MiB = file + %.1f MiB (target: file + 64 MiB, %s)"
          % (peak_mib, peak_mib - size_mib, "met" if peak_mib - size_mib <= 64 else "missed"))
    return 0


def threads_command(binary, threads):
    return [binary, "--all"] + ([] if threads == "all" else ["--threads", threads])


def prepare(args, work):
    """Writes the drawings, makes the run folder; the binary's path and the peer's command."""
    inputs = os.path.join(work, "inputs")
    subprocess.run([sys.executable, os.path.join(HERE, "gen_whole_drawings.py"), "--folder",
                    inputs], check=True)
    run = os.path.join(work, "run")
    os.makedirs(run, exist_ok=True)
    binary = os.path.abspath(args.binary)
    peer = [args.python, os.path.join(ROOT, "bench", "peer_shapely_strtree.py")]
    if args.segments:
        peer += ["--segments", str(args.segments)]
    return inputs, run, binary, peer


def compare_threads(args, work):
    counts = args.threads.split(",")
    names = args.drawings.split(",") if args.drawings else DRAWINGS
    inputs, run, binary, peer = prepare(args, work)
    print("load average at start: %.1f %.1f %.1f" % os.getloadavg())
    print("%-12s %7s %10s %10s %14s %14s" % (
        "drawing", "threads", "median ms", "peak MiB", "t(1) / t(N)", "peer / discveil"))
    for name in names:
        source = os.path.join(inputs, name + ".txt")
        peaks = {n: peak_kib(threads_command(binary, n), run, source) for n in counts}
        times = {n: [] for n in counts}
        peer_times = []
        speedups = {n: [] for n in counts}
        ratios = {n: [] for n in counts}
        for k in range(args.reps):
            order = counts[k % len(counts):] + counts[:k % len(counts)]
            this_round = {}
            for n in order:
                this_round[n] = timed(threads_command(binary, n), run, source)
                times[n].append(this_round[n])
            if "1" in this_round:
                for n in counts:
                    speedups[n].append(this_round["1"] / this_round[n])
            if not args.no_peer and k < args.peer_reps:
                t = timed(peer, run, source)
                peer_times.append(t)
                for n in counts:
                    ratios[n].append(t / this_round[n])
        for n in counts:
            speedup = "%.2f" % statistics.median(speedups[n]) if speedups[n] else "-"
            ratio = "%.1f" % statistics.median(ratios[n]) if ratios[n] else "-"
            print("%-12s %7s %10.1f %10.1f %14s %14s" % (
                name, n, statistics.median(times[n]) * 1e3, peaks[n] / 1024, speedup, ratio))
        if peer_times:
            print("%-12s %7s %10.1f" % (name, "peer", statistics.median(peer_times) * 1e3))
        sys.stdout.flush()
    print("load average at end: %.1f %.1f %.1f" % os.getloadavg())
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build/release/src/discveil"))
    parser.add_argument("--reps", type=int, default=21)
    parser.add_argument("--peer-reps", type=int, default=3)
    parser.add_argument("--python", default="/usr/bin/python3")
    parser.add_argument("--segments", type=int, default=None,
                        help="the peer's segments a curve (default its own, 4096)")
    parser.add_argument("--dir", default=None)
    parser.add_argument("--no-peer", action="store_true")
    parser.add_argument("--largest", action="store_true",
                        help="only the peak memory on the largest accepted input")
    parser.add_argument("--threads", default=None,
                        help="numbers of threads to compare, e.g. 1,2,4,all")
    parser.add_argument("--drawings", default=None,
                        help="the drawings to time, e.g. site-40000,iso-10000 (default all)")
    args = parser.parse_args()

    work = args.dir or tempfile.mkdtemp(prefix="discveil-whole-")
    if args.largest:
        return largest(os.path.abspath(args.binary), work, args.threads)
    if args.threads:
        return compare_threads(args, work)
    inputs, run, binary, peer = prepare(args, work)

    print("load average at start: %.1f %.1f %.1f" % os.getloadavg())
    print("%-12s %8s %12s %10s %12s %10s %8s %8s" % (
        "drawing", "curves", "discveil ms", "peak MiB", "peer ms", "peak MiB", "ratio",
        "pieces"))
    medians = {}
    for name in DRAWINGS:
        source = os.path.join(inputs, name + ".txt")
        with open(source, "rb") as f:
            curves = sum(1 for line in f if line.startswith(b"ci "))
        our_peak = peak_kib([binary, "--all"], run, source)  # also the warm-up
        their_peak = 0 if args.no_peer else peak_kib(peer, run, source)
        ours, theirs = [], []
        reps = max(args.reps, args.peer_reps if not args.no_peer else 0)
        for k in range(reps):
            if k < args.reps:
                ours.append(timed([binary, "--all"], run, source))
                our_pieces = pieces(run)
            if not args.no_peer and k < args.peer_reps:
                theirs.append(timed(peer, run, source))
                their_pieces = pieces(run)
        ours_ms = statistics.median(ours) * 1e3
        medians[name] = ours_ms
        if args.no_peer:
            print("%-12s %8d %12.1f %10.1f %12s %10s %8s %8d" % (
                name, curves, ours_ms, our_peak / 1024, "-", "-", "-", our_pieces))
        else:
            theirs_ms = statistics.median(theirs) * 1e3
            print("%-12s %8d %12.1f %10.1f %12.1f %10.1f %8.1f %4d/%d" % (
                name, curves, ours_ms, our_peak / 1024, theirs_ms, their_peak / 1024,
                theirs_ms / ours_ms, our_pieces, their_pieces))
        sys.stdout.flush()
    print("growth t(site-40000) / t(site-10000): %.2f (target at most 4.5)"
          % (medians["site-40000"] / medians["site-10000"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
