#!/usr/bin/python3
"""The occlusion job of a whole drawing done with Shapely and its STRtree.

    peer_shapely_strtree.py [--segments N] [--stats] [EXCHANGE]

The yardstick of scripts/bench/compare-whole.sh, beside bench/peer_shapely.py
and built from its pieces (the curves, their rings, the pieces' records):
every closed circle and full ellipse becomes a disc laid on the ones before
it, in file order, as there; but instead of differencing every earlier
curve with each new disc, an STRtree over all discs finds the earlier discs
whose bounding boxes meet the new one, and only those are differenced. This
is how a general geometry library does a whole sheet: the tree is built
once, after reading, from all the discs (Shapely's STRtree cannot grow).

Output as bench/peer_shapely.py writes it: the records that are not closed
curves, in order, then one "ci" record per visible piece, into the work file
renamed over the exchange file. --stats prints the phases' times.
"""

import time

_T_START = time.perf_counter()
import argparse  # noqa: E402
import os  # noqa: E402
import sys  # noqa: E402
import warnings  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_shapely import (  # noqa: E402
    DEFAULT_SEGMENTS,
    arc_record,
    parse_closed_curve,
    pieces_of,
    write_result,
)
from shapely.geometry import LineString, Polygon  # noqa: E402
from shapely.strtree import STRtree  # noqa: E402

_T_IMPORTED = time.perf_counter()


def meeting(tree, disc):
    """Indices of the discs whose bounding boxes meet `disc`'s."""
    if hasattr(tree, "query_items"):  # Shapely 1.8: the items given to the tree
        return tree.query_items(disc)
    return tree.query(disc)  # Shapely 2: indices


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("exchange", nargs="?", default="JWC_TEMP.TXT")
    parser.add_argument("--segments", type=int, default=DEFAULT_SEGMENTS)
    parser.add_argument("--stats", action="store_true")
    args = parser.parse_args()

    t_read = time.perf_counter()
    with open(args.exchange, "rb") as f:
        lines = f.read().decode("latin-1").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    echoed, curves = [], []
    for raw in lines:
        line = raw[:-1] if raw.endswith("\r") else raw
        curve = parse_closed_curve(line) if line.startswith("ci") else None
        if curve is None:
            echoed.append(line)
        else:
            curves.append(curve)

    t_geometry = time.perf_counter()
    rings = [c.ring(args.segments) for c in curves]
    discs = [Polygon(r) for r in rings]
    visible = [LineString(r) for r in rings]
    try:
        with warnings.catch_warnings():  # Shapely 1.8 warns of 2.0, which takes no items
            warnings.simplefilter("ignore")
            tree = STRtree(discs, items=range(len(discs)))
    except TypeError:
        tree = STRtree(discs)
    differences = 0
    for j, disc in enumerate(discs):
        for i in sorted(int(k) for k in meeting(tree, disc)):
            if i >= j:
                continue
            if not visible[i].is_empty:
                visible[i] = visible[i].difference(disc)
                differences += 1
    out = list(echoed)
    pieces = 0
    for curve, seen in zip(curves, visible):
        for piece in pieces_of(seen):
            pieces += 1
            out.append(arc_record(curve, piece))

    t_write = time.perf_counter()
    write_result(args.exchange, out)
    t_end = time.perf_counter()
    if args.stats:
        ms = 1e3
        print(f"peer: {len(curves)} closed curves, {differences} differences, {pieces} pieces",
              file=sys.stderr)
        print(f"peer: import {(_T_IMPORTED - _T_START) * ms:.1f} ms, read "
              f"{(t_geometry - t_read) * ms:.1f} ms, geometry {(t_write - t_geometry) * ms:.1f} ms, "
              f"write {(t_end - t_write) * ms:.1f} ms", file=sys.stderr)


if __name__ == "__main__":
    main()
