#!/usr/bin/env python3
"""Writes exchange files of whole drawings, the inputs of discveil --all.

    scripts/bench/gen_whole_drawings.py KIND COUNT SEED > FILE
    scripts/bench/gen_whole_drawings.py --folder OUTDIR   # the benchmark set

KIND is one of
  site     a site plan: COUNT trees, circles of radius 3 to 8, on a square
           sheet sized so that a tree's disc meets about three others; every
           40 trees the layer changes and every 25 the colour, as a planner
           draws them in batches;
  piping   a piping plan: COUNT flanges along horizontal and vertical runs,
           each an insulation ring, the flange and a bolt circle of eight
           bolts, 10 curves a flange; flanges on one run 9 apart, so rings
           of neighbours cross; one layer a run;
  iso      isometric ellipses: COUNT ellipses of flatness 0.57735 tilted 0,
           60 or 120 degrees, semi-axes 4 to 10, about three neighbours each;
           a group a hundred.

Every file starts with "hq" and ends with CR LF line ends; the same
arguments give the same bytes. --folder writes the benchmark set:
site-2500.txt, site-10000.txt, site-40000.txt, piping-1000.txt (10,000
curves) and iso-10000.txt.
"""

import math
import os
import random
import sys


def site(count, rng):
    # Mean of (r1 + r2)^2 for radii uniform in [3, 8]: 121 + 2 * 25/12.
    meet = 121 + 25 / 6
    side = math.sqrt(count * math.pi * meet / 3)
    lines = ["hq", "lg0", "lt1"]
    for k in range(count):
        if k % 40 == 0:
            lines.append("ly%x" % (k // 40 % 16))
        if k % 25 == 0:
            lines.append("lc%d" % (2 + k // 25 % 7))
        x, y = rng.uniform(0, side), rng.uniform(0, side)
        lines.append("ci %.3f %.3f %.3f" % (x, y, rng.uniform(3, 8)))
    return lines


def piping(count, rng):
    lines = ["hq", "lg1", "lt1", "lc3"]
    per_run = 20
    runs = (count + per_run - 1) // per_run
    side = 9 * per_run
    made = 0
    for run in range(runs):
        lines.append("ly%x" % (run % 16))
        horizontal = run % 2 == 0
        offset = rng.uniform(0, side)
        along0 = rng.uniform(-side / 2, side / 2) + (run // 2) * 4 * side / runs
        for k in range(per_run):
            if made == count:
                break
            along = along0 + 9 * k
            x, y = (along, offset) if horizontal else (offset, along)
            lines.append("ci %.3f %.3f %.3f" % (x, y, 6.0))  # insulation ring
            lines.append("ci %.3f %.3f %.3f" % (x, y, 5.0))  # flange
            for b in range(8):
                a = 2 * math.pi * b / 8 + math.pi / 8
                lines.append("ci %.3f %.3f %.3f" % (x + 4 * math.cos(a), y + 4 * math.sin(a), 0.4))
            made += 1
    return lines


def iso(count, rng):
    # An ellipse reaches as far as its radius: the apart test's circle.
    meet = 14 ** 2 + 2 * 3 ** 2 / 3
    side = math.sqrt(count * math.pi * meet / 3)
    lines = ["hq", "lt1", "lc5"]
    for k in range(count):
        if k % 100 == 0:
            lines.append("lg%x" % (k // 100))
        x, y = rng.uniform(0, side), rng.uniform(0, side)
        tilt = rng.choice((0, 60, 120))
        lines.append("ci %.3f %.3f %.3f 0 0 0.57735 %d" % (x, y, rng.uniform(4, 10), tilt))
    return lines


KINDS = {"site": site, "piping": piping, "iso": iso}
BENCH_SET = [("site", 2500), ("site", 10000), ("site", 40000), ("piping", 1000), ("iso", 10000)]


def drawing(kind, count, seed):
    return "".join(line + "\r\n" for line in KINDS[kind](count, random.Random(seed)))


def main(argv):
    if len(argv) == 3 and argv[1] == "--folder":
        os.makedirs(argv[2], exist_ok=True)
        for kind, count in BENCH_SET:
            with open(os.path.join(argv[2], "%s-%d.txt" % (kind, count)), "w", newline="") as f:
                f.write(drawing(kind, count, count))
        return 0
    if len(argv) != 4 or argv[1] not in KINDS:
        sys.stderr.write(__doc__)
        return 2
    sys.stdout.write(drawing(argv[1], int(argv[2]), int(argv[3])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
