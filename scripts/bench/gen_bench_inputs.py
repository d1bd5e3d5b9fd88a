#!/usr/bin/env python3
"""Writes the benchmark inputs of discveil into a folder.

    scripts/bench/gen_bench_inputs.py OUTDIR

Three exchange files, with CR LF line ends, the same bytes on every run:

  geometry.txt  15 closed circles of radius 10, every one crossing every
                other, placed so that many clipped arcs split in two and are
                compared again: 210 of the overlap pass's 212 comparisons go
                through the intersection search (the geometry's worst case).
  ellipses.txt  15 closed ellipses of radius 10 and flatness 0.6 at the same
                centres drawn together to 0.6 of their distances, tilted 24
                degrees apart: every two inner discs of radius 6 overlap, so
                every two ellipses cross (the ellipses' worst case).
  records.txt   50000 lines of the records a CAD selection of lines, points,
                texts and solids holds, with attribute changes and comments,
                and no circle record: the record filter's echo path.
  mixed.txt     both: the records of records.txt with the 15 circles spread
                among them, 50000 lines in all.
  echo-long.txt the largest file the line limit lets through, every line
                echoed: 50000 comment lines of 253 characters (12.7 MB).
  echo-short.txt  50000 echoed lines of one character ("z" and "#" by
                turns): what each line costs, with almost no bytes.
  stacks/random-NN.txt  41 stacks of 15 random circles (centres in a square
                of 40, radii 3 to 15), seeded: the typical geometry.
  stacks/near-tangent.txt  15 circles, each nearly touching the next from
                inside (centres 0.001 apart, radii 0.00099 apart), so every
                two cross at a very small angle: the search's hard case.
  stacks/nested-ellipses.txt  15 ellipses about one centre, each smaller
                and tilted 12 degrees from the one before: every two cross.
"""

import math
import os
import random
import sys

RADIUS = 10
LINES = 50000
RANDOM_STACKS = 41

# Centres of the 15 circles of geometry.txt, in file order. They were chosen
# by a search over layouts for the most intersection searches in one pass
# (210 for 105 pairs of circles: many clipped arcs are split in two, and each
# piece is searched again by the later circles). Every two centres are
# between 0.3 and 19.9 apart, so every two circles of radius 10 cross.
CENTRES = [
    (-0.504, -7.284), (8.241, -2.068), (-1.706, -7.745), (9.31, 0.923), (-3.22, -7.784),
    (8.069, -3.662), (-2.337, -7.806), (-6.595, -6.891), (9.926, 2.207), (-7.316, -7.715),
    (8.312, -1.618), (-7.405, -7.27), (8.546, -0.825), (-7.19, -6.541), (-9.247, 1.464),
]


def circle_lines():
    for i, p in enumerate(CENTRES):
        for q in CENTRES[:i]:
            assert 0.3 < math.dist(p, q) < 2 * RADIUS - 0.1, (p, q)
    return [f"ci {x:g} {y:g} {RADIUS}" for x, y in CENTRES]


def ellipse_lines():
    lines = []
    for i, (x, y) in enumerate(CENTRES):
        lines.append(f"ci {0.6 * x:.4f} {0.6 * y:.4f} {RADIUS} 0 0 0.6 {24 * i}")
    for i, p in enumerate(CENTRES):
        for q in CENTRES[:i]:
            assert 0.6 * math.dist(p, q) < 2 * 0.6 * RADIUS, (p, q)
    return lines


def coordinate(rng):
    return f"{rng.uniform(-500, 500):.{rng.randint(0, 6)}f}"


def record_line(rng):
    """One record of a CAD selection, chosen with typical frequencies."""
    k = rng.random()
    if k < 0.62:  # line: four coordinates after a blank
        return " " + " ".join(coordinate(rng) for _ in range(4))
    if k < 0.70:  # point
        return f"pt {coordinate(rng)} {coordinate(rng)}"
    if k < 0.78:  # text: position, direction, then the string
        words = " ".join(rng.choice(["Wall", "Door", "W1200", "D-3", "GL+150", "room 2"])
                         for _ in range(rng.randint(1, 4)))
        return f"ch {coordinate(rng)} {coordinate(rng)} {rng.uniform(0, 40):.3f} 0 \"{words}"
    if k < 0.90:  # solid
        return "sl " + " ".join(coordinate(rng) for _ in range(8))
    if k < 0.94:  # attribute change
        kind = rng.choice(["lc", "lt", "ly", "lg"])
        value = rng.randint(0, 15)
        return f"{kind}{value:x}" if kind in ("ly", "lg") else f"{kind}{value}"
    if k < 0.96:  # text style
        return rng.choice(["cn0 2.50 2.50 0.00 1", "cn1", "cn2"])
    if k < 0.98:
        return "# " + rng.choice(["layer group 0", "plan 1F", "exported by the host", "--"])
    return rng.choice(["bz", "z 1 1", "hh 0"])


def header():
    return ["hq", "hs 1", "hc 0", "lg0", "ly0", "lc1", "lt1"]


def records(count, seed=1):
    rng = random.Random(seed)
    return [record_line(rng) for _ in range(count)]


def write(path, lines):
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    circles = circle_lines()
    write(os.path.join(out, "geometry.txt"), ["hq"] + circles)
    write(os.path.join(out, "ellipses.txt"), ["hq"] + ellipse_lines())

    head = header()
    write(os.path.join(out, "records.txt"), head + records(LINES - len(head)))

    body = records(LINES - len(head) - len(circles))
    spacing = len(body) // len(circles)
    mixed = list(head)
    for k, line in enumerate(body):
        if k % spacing == 0 and k // spacing < len(circles):
            mixed.append(circles[k // spacing])
        mixed.append(line)
    assert len(mixed) == LINES
    write(os.path.join(out, "mixed.txt"), mixed)

    write(os.path.join(out, "echo-long.txt"), ["#" + "x" * 252] * LINES)
    write(os.path.join(out, "echo-short.txt"), ["z", "#"] * (LINES // 2))

    stacks = os.path.join(out, "stacks")
    os.makedirs(stacks, exist_ok=True)
    for k in range(RANDOM_STACKS):
        rng = random.Random(5000 + k)
        write(os.path.join(stacks, f"random-{k:02d}.txt"),
              ["hq"] + [f"ci {rng.uniform(-20, 20):.4f} {rng.uniform(-20, 20):.4f} "
                        f"{rng.uniform(3, 15):.4f}" for _ in range(15)])
    write(os.path.join(stacks, "near-tangent.txt"),
          ["hq"] + [f"ci {0.001 * k:.3f} 0 {10 + 0.00099 * k:.5f}" for k in range(15)])
    write(os.path.join(stacks, "nested-ellipses.txt"),
          ["hq"] + [f"ci 0 0 {10 - 0.3 * k:.1f} 0 0 0.5 {12 * k}" for k in range(15)])


if __name__ == "__main__":
    main()
