#!/usr/bin/env python3
"""Runs generated stacks of crossing circles and ellipses through two builds of
discveil and counts the runs whose results differ.

Each stack is an exchange file of 2 to 15 closed curves (circles in the
3-value and the 7-value form, full ellipses of any flatness and tilt) placed
so that most of them cross, at drawing scales from 0.01 to 10000. With
--related P, each curve after the first is, with probability P, made from
an earlier one instead: the same record again, a concentric copy (same
centre, flatness and tilt, another radius) or, for circles, one that touches
it from inside or outside (the centre moved along x by exactly the sum or
the difference of the radii, in decimal). Every stack
is run once through each build, each run in a fresh folder; the exit status,
standard output and standard error (after CR LF -> LF, since Wine writes CR LF
on the console) and every file left in the folder (byte for byte) must agree.

    scripts/tools/compare-builds.py --first build/release/src/discveil \\
        --second build/windows/src/discveil.exe --second-emulator cmake/wine-run.sh \\
        --count 5000 [--switches -t0] [--seed 1] [--related 0.3] [--keep DIR]

The exit status is 0 when every stack agreed, 1 otherwise. --keep writes each
differing stack and both results under DIR.
"""

import argparse
import concurrent.futures
import decimal
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

MAX_CIRCLES = 15  # more closed circles than this are refused by the program


def number(rng, value, least=0):
    """The value in the fixed-point form a CAD program writes, `least` to 10 decimals."""
    return f"{value:.{rng.randint(least, 10)}f}"


def related_curve(rng, earlier, least):
    """A record made from the earlier record `earlier`: the same, concentric,
    or (for a circle) touching it from inside or outside."""
    fields = earlier.split()[1:]
    cx, cy, r = (decimal.Decimal(v) for v in fields[:3])
    rest = fields[3:]
    is_circle = not rest or rest[2] == "1"
    how = rng.choice(["equal", "concentric", "inside", "outside"] if is_circle
                     else ["equal", "concentric"])
    if how == "equal":
        return earlier
    other = decimal.Decimal(number(rng, float(r) * rng.uniform(0.2, 0.9), least))
    if other <= 0:
        return earlier
    if how == "concentric":
        x = cx
    elif how == "inside":
        x = cx + (r - other)
    else:
        x = cx + (r + other)
    return " ".join(["ci", str(x), str(cy), str(other)] + rest)


def stack(seed, index, related=0.0):
    """The exchange file of stack `index`: bytes with CR LF line ends."""
    rng = random.Random(f"{seed}/{index}")
    scale = 10.0 ** rng.uniform(-2.0, 4.0)
    # Enough decimals that no coordinate or radius is rounded away at this scale.
    least = max(0, 3 - int(math.floor(math.log10(scale))))
    lines = ["hq"]
    if rng.random() < 0.5:
        lines += [f"lc{rng.randint(1, 9)}", f"lt{rng.randint(1, 9)}"]
    curves = []
    for _ in range(rng.randint(2, MAX_CIRCLES)):
        if related > 0 and curves and rng.random() < related:
            curves.append(related_curve(rng, rng.choice(curves), least))
            lines.append(curves[-1])
            continue
        cx = number(rng, scale * rng.uniform(-1.0, 1.0), least)
        cy = number(rng, scale * rng.uniform(-1.0, 1.0), least)
        r = number(rng, scale * rng.uniform(0.2, 1.5), least)
        kind = rng.random()
        if kind < 0.4:
            lines.append(f"ci {cx} {cy} {r}")
            curves.append(lines[-1])
            continue
        # A closed curve in the 7-value form: start angle equal to end angle.
        angle = number(rng, 0.0 if rng.random() < 0.5 else rng.uniform(-360.0, 720.0))
        if kind < 0.5:
            flatness = "1"
        else:
            flatness = number(rng, rng.uniform(0.05, 1.0), 2)
        tilt = number(rng, rng.uniform(-360.0, 720.0))
        lines.append(f"ci {cx} {cy} {r} {angle} {angle} {flatness} {tilt}")
        curves.append(lines[-1])
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def run(command, exchange, switches, timeout):
    """Runs one build on one exchange file in a fresh folder."""
    folder = tempfile.mkdtemp(prefix="discveil-compare-")
    try:
        with open(os.path.join(folder, "JWC_TEMP.TXT"), "wb") as f:
            f.write(exchange)
        try:
            done = subprocess.run(command + switches, cwd=folder, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return {"status": "timed out", "stdout": b"", "stderr": b"", "files": {}}
        files = {}
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                files[name] = f.read()
        return {
            "status": done.returncode & 0xFF,  # Wine passes the low byte, as POSIX does
            "stdout": done.stdout.replace(b"\r\n", b"\n"),
            "stderr": done.stderr.replace(b"\r\n", b"\n"),
            "files": files,
        }
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def describe(result):
    parts = [f"exit status {result['status']}\n", "--- stdout\n",
             result["stdout"].decode("latin-1"), "--- stderr\n", result["stderr"].decode("latin-1")]
    for name, data in result["files"].items():
        parts += [f"--- file {name}\n", data.decode("latin-1")]
    return "".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--first", required=True, help="first build's program")
    parser.add_argument("--first-emulator", default="", help="command to run it with")
    parser.add_argument("--second", required=True, help="second build's program")
    parser.add_argument("--second-emulator", default="", help="command to run it with, e.g. wine")
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--seed", default="1")
    parser.add_argument("--switches", default="", help="switches for every run, e.g. '-t0'")
    parser.add_argument("--related", type=float, default=0.0,
                        help="share of curves made equal, concentric or touching to an earlier one")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--keep", default="", help="folder for the differing stacks")
    args = parser.parse_args()

    def command(emulator, program):
        # Each run starts in its own folder: paths given here must not depend on ours.
        words = emulator.split()
        if words and os.sep in words[0]:
            words[0] = os.path.abspath(words[0])
        return words + [os.path.abspath(program)]

    first = command(args.first_emulator, args.first)
    second = command(args.second_emulator, args.second)
    switches = args.switches.split()

    def compare(index):
        exchange = stack(args.seed, index, args.related)
        a = run(first, exchange, switches, args.timeout)
        b = run(second, exchange, switches, args.timeout)
        return index, exchange, a, b

    differing = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for index, exchange, a, b in pool.map(compare, range(args.count)):
            if a == b:
                continue
            differing.append(index)
            if args.keep:
                folder = os.path.join(args.keep, f"stack{index:05d}")
                os.makedirs(folder, exist_ok=True)
                with open(os.path.join(folder, "JWC_TEMP.TXT"), "wb") as f:
                    f.write(exchange)
                for name, result in (("first", a), ("second", b)):
                    with open(os.path.join(folder, name + ".txt"), "w", encoding="latin-1") as f:
                        f.write(describe(result))

    rate = 100.0 * len(differing) / args.count if args.count else 0.0
    print(f"compare-builds: {len(differing)} of {args.count} stacks differ ({rate:.2f} %), "
          f"seed {args.seed}, switches '{args.switches}', related {args.related}")
    if differing:
        print("compare-builds: differing stacks: " + " ".join(map(str, differing[:50])))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
