#!/usr/bin/env python3
"""Checks that a peer leaves drawn what discveil leaves drawn.

    bench/peer_check.py --binary DISCVEIL [--python PY] [--segments N]
                        [--cgal PEER] [--random N] [--tolerance T] [FILE ...]

For every exchange file given, and for N stacks of random circles and
ellipses (seeded, the same on every run), discveil and the peer each run on
a copy in a fresh folder. The peer is bench/peer_shapely.py, or with --cgal
the exact peer built from bench/peer_cgal.cpp; that one lays circles only,
so its random stacks hold circles alone. Their results are read back as "ci"
records; records that stand verbatim in the input (arcs, which both echo)
are left out. Each curve's visible length is summed over its arcs (circle
arcs in closed form, ellipse arcs by Simpson's rule) and the two programs'
figures are compared: total length, relative difference, the largest
difference on any one curve, and the number of arcs. The exit status is 1
when a total differs by more than the tolerance (default 0.01, relative),
so the timing of scripts/bench/compare-peer.sh compares programs doing the same job.
"""

import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def arc_length(r, flat, start, end, closed):
    """Length of the arc from start to end (degrees) of the curve (r cos t, flat r sin t)."""
    if closed:
        start, end = 0.0, 360.0
    elif end < start:
        end += 360.0
    a, b = math.radians(start), math.radians(end)
    if flat == 1.0:
        return r * (b - a)
    n = max(64, 2 * int(math.ceil((b - a) / (2 * math.pi) * 2048)))
    h = (b - a) / n

    def speed(t):
        return r * math.hypot(math.sin(t), flat * math.cos(t))

    total = speed(a) + speed(b)
    for k in range(1, n):
        total += (4 if k % 2 else 2) * speed(a + k * h)
    return total * h / 3


def visible_lengths(result, source_lines):
    """Per curve (centre, radius, flatness, tilt): [arc count, visible length]."""
    curves = {}
    for raw in result.split(b"\n"):
        line = raw.rstrip(b"\r").decode("latin-1")
        if not line.startswith("ci") or line in source_lines:
            continue
        try:
            v = [float(f) for f in line[2:].split()]
        except ValueError:
            continue
        if len(v) == 3:
            x, y, r, start, end, flat, tilt = v[0], v[1], v[2], 0.0, 0.0, 1.0, 0.0
        elif len(v) == 7:
            x, y, r, start, end, flat, tilt = v
        else:
            continue
        key = tuple(round(c, 6) for c in (x, y, r, flat, tilt % 360.0))
        entry = curves.setdefault(key, [0, 0.0])
        entry[0] += 1
        entry[1] += arc_length(r, flat, start, end, start == end)
    return curves


def run(argv, source, folder):
    os.makedirs(folder)
    exchange = os.path.join(folder, "JWC_TEMP.TXT")
    shutil.copyfile(source, exchange)
    proc = subprocess.run(argv, cwd=folder, capture_output=True)
    if proc.returncode != 0:
        sys.exit(f"{argv} failed with status {proc.returncode}: {proc.stderr.decode(errors='replace')}")
    with open(exchange, "rb") as f:
        return f.read(), proc.stderr.decode(errors="replace")


def random_stack(path, seed, circles_only=False):
    """Up to 15 circles and full ellipses of varied size on one another."""
    rng = random.Random(seed)
    lines = ["hq"]
    for _ in range(rng.randint(6, 15)):
        x, y = rng.uniform(-20, 20), rng.uniform(-20, 20)
        r = rng.uniform(3, 15)
        if rng.random() < 0.5 or circles_only:
            lines.append(f"ci {x:.4f} {y:.4f} {r:.4f}")
        else:
            lines.append(f"ci {x:.4f} {y:.4f} {r:.4f} 0 0 {rng.uniform(0.3, 1):.4f} {rng.uniform(0, 180):.3f}")
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="*")
    parser.add_argument("--binary", required=True, help="the discveil to run")
    parser.add_argument("--python", default="/usr/bin/python3",
                        help="the Python with Debian's Shapely (default /usr/bin/python3)")
    parser.add_argument("--segments", type=int, help="passed on to the peer")
    parser.add_argument("--cgal", metavar="PEER", help="check the exact CGAL peer instead")
    parser.add_argument("--random", type=int, default=0, metavar="N", help="random stacks to add")
    parser.add_argument("--tolerance", type=float, default=0.01)
    args = parser.parse_args()

    binary = os.path.abspath(args.binary)
    peer = [args.python, os.path.join(HERE, "peer_shapely.py"), "--stats"]
    if args.segments:
        peer += ["--segments", str(args.segments)]
    if args.cgal:
        peer = [os.path.abspath(args.cgal), "--stats"]
    scratch = tempfile.mkdtemp(prefix="discveil-peer-check.")
    try:
        cases = [(os.path.basename(f), os.path.abspath(f)) for f in args.files]
        for k in range(args.random):
            path = os.path.join(scratch, f"random-{k}.txt")
            random_stack(path, 1000 + k, circles_only=bool(args.cgal))
            cases.append((f"random-{k}", path))

        print(f"{'input':<16}{'discveil length':>17}{'peer length':>15}{'rel. diff':>11}"
              f"{'worst curve':>13}{'arcs d/p':>10}{'peer polyline':>15}")
        failed = False
        for n, (name, source) in enumerate(cases):
            with open(source, "rb") as f:
                source_lines = {raw.rstrip(b"\r").decode("latin-1") for raw in f.read().split(b"\n")}
            ours, _ = run([binary], source, os.path.join(scratch, f"{n}-discveil"))
            theirs, stats = run(peer, source, os.path.join(scratch, f"{n}-peer"))
            a = visible_lengths(ours, source_lines)
            b = visible_lengths(theirs, source_lines)
            total_a = sum(v[1] for v in a.values())
            total_b = sum(v[1] for v in b.values())
            worst = max((abs(a.get(k, [0, 0.0])[1] - b.get(k, [0, 0.0])[1]) for k in set(a) | set(b)),
                        default=0.0)
            arcs_a = sum(v[0] for v in a.values())
            arcs_b = sum(v[0] for v in b.values())
            rel = abs(total_a - total_b) / total_a if total_a else abs(total_b)
            polyline = next((float(w.split()[-1]) for w in stats.splitlines() if "visible length" in w),
                            math.nan)
            print(f"{name:<16}{total_a:>17.6f}{total_b:>15.6f}{rel:>11.2e}{worst:>13.2e}"
                  f"{f'{arcs_a}/{arcs_b}':>10}{float(polyline):>15.6f}")
            failed |= rel > args.tolerance
        print("(lengths in drawing units; worst curve: the largest difference of one curve's visible "
              "length; peer polyline: the visible length the peer itself reports)")
        if failed:
            print(f"a total differs by more than {args.tolerance:g}", file=sys.stderr)
            return 1
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
