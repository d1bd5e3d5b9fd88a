#!/usr/bin/python3
"""The occlusion job done the way a general 2-D geometry library does it.

    peer_shapely.py [--segments N] [--polylines] [--stats] [EXCHANGE]

This is the yardstick of scripts/bench/compare-peer.sh, not a replacement for
discveil. It reads an exchange file (JWC_TEMP.TXT in the current folder by
default) and treats every closed circle and full ellipse as a disc laid on
the ones before it, in file order, with Shapely (GEOS underneath):

  * each curve becomes a closed polyline of N vertices (N = --segments,
    4096 by default), and its disc the polygon inside it;
  * for every new disc, the visible parts of *every* earlier curve that
    still has any become visible.difference(disc): no pair is skipped, and
    no bounding-box test or spatial index stands in for the overlay;
  * the new curve enters whole, as discveil's does;
  * at the end the pieces left of each curve are joined where they meet
    (shapely.ops.linemerge: the seam at parameter angle 0 splits a piece in
    two) and written back.

Why 4096 segments a curve: a chord of a circle over an angle step h lies at
most r(1 - cos(h/2)) ~ r h^2/8 from the arc. For the chord error to stay
below 1e-6 of the radius, h must be below 2*sqrt(2e-6), that is at least
2222 segments a turn; 4096, the next power of two, gives 2.9e-7 r, which for
the benchmark's radius of 10 is 2.9e-6 drawing units, finer than the 1e-5
to which discveil's own search places a crossing. An ellipse sampled at
equal steps of its parameter angle has its largest chord error at the ends
of its longer axis, where it equals that of the circle of the longer
semi-axis, so the same N holds with that semi-axis in place of r.

Output (it is not meant to match discveil's bytes): every record that is
not a closed circle or ellipse is echoed unchanged, in order (arcs, which
discveil does not process either, included; there is no header rewriting).
Then one line per visible piece: by default a "ci" record as the host reads
it, "ci x y r" for a curve left whole and "ci x y r start end flatness tilt"
for an arc, its end angles taken from the piece's first and last vertices,
start negative for an arc through angle 0; with --polylines instead
"pl COUNT x1 y1 x2 y2 ...", the piece's COUNT vertices. Like discveil at
trace level 0, the result goes into the work file JWC_TEMP.$$$ beside the
exchange file, which is flushed to disk and renamed over it.

Not reproduced: discveil's limits (15 circle records, 30 table entries),
the reuse of the previous record's values for fields that do not parse,
and the switches. The benchmark inputs stay within the limits and parse
whole. --stats prints the time of each phase and the counts on standard
error.
"""

import time

_T_START = time.perf_counter()

import argparse  # noqa: E402
import math  # noqa: E402
import os  # noqa: E402
import sys  # noqa: E402

import numpy as np  # noqa: E402
from shapely.geometry import LineString, MultiLineString, Polygon  # noqa: E402
from shapely.ops import linemerge  # noqa: E402

_T_IMPORTED = time.perf_counter()

DEFAULT_SEGMENTS = 4096


class Curve:
    """A closed circle or ellipse of the exchange file."""

    __slots__ = ("x", "y", "r", "flat", "tilt", "whole_form")

    def __init__(self, x, y, r, flat, tilt, whole_form):
        self.x, self.y, self.r, self.flat, self.tilt = x, y, r, flat, tilt
        self.whole_form = whole_form  # written back as "ci x y r" when left whole

    def ring(self, segments):
        """The curve's vertices at equal parameter steps, the first repeated last."""
        t = np.linspace(0.0, 2.0 * math.pi, segments + 1)
        u = self.r * np.cos(t)
        v = self.flat * self.r * np.sin(t)
        a = math.radians(self.tilt)
        ca, sa = math.cos(a), math.sin(a)
        xs = self.x + u * ca - v * sa
        ys = self.y + u * sa + v * ca
        xs[-1], ys[-1] = xs[0], ys[0]
        return np.column_stack((xs, ys))

    def parameter(self, px, py):
        """Parameter angle in degrees, 0..360, of a point on (or next to) the curve."""
        a = math.radians(self.tilt)
        dx, dy = px - self.x, py - self.y
        u = dx * math.cos(a) + dy * math.sin(a)
        v = -dx * math.sin(a) + dy * math.cos(a)
        t = math.degrees(math.atan2(v / self.flat, u))
        return t + 360.0 if t < 0 else t


def parse_closed_curve(line):
    """The closed curve a "ci" record describes, or None for anything else.

    Three values are a circle; seven with equal start and end a full
    ellipse (an arc, start differing from end, is passed through)."""
    fields = line[2:].split()
    try:
        values = [float(f) for f in fields]
    except ValueError:
        return None
    if len(values) == 3:
        x, y, r = values
        return Curve(x, y, r, 1.0, 0.0, True)
    if len(values) == 7:
        x, y, r, start, end, flat, tilt = values
        if start == end and flat != 0:
            return Curve(x, y, r, flat, tilt, False)
    return None


def pieces_of(geometry):
    """The visible pieces of one curve as LineStrings, joined where they meet."""
    if geometry.is_empty:
        return []
    if isinstance(geometry, LineString):
        return [geometry]
    lines = [g for g in getattr(geometry, "geoms", []) if isinstance(g, LineString) and not g.is_empty]
    if len(lines) > 1:
        merged = linemerge(MultiLineString(lines))
        if isinstance(merged, LineString):
            return [merged]
        return [g for g in merged.geoms]
    return lines


def arc_record(curve, piece):
    """A "ci" record for one visible piece of a curve."""
    if piece.is_ring:
        if curve.whole_form:
            return f"ci {curve.x:.12f} {curve.y:.12f} {curve.r:.12f}"
        return f"ci {curve.x:.12f} {curve.y:.12f} {curve.r:.12f} 0 0 {curve.flat:.6f} {curve.tilt:.6f}"
    coords = piece.coords
    t0 = curve.parameter(*coords[0])
    tn = curve.parameter(*coords[-1])
    middle = piece.interpolate(0.5, normalized=True)
    tm = curve.parameter(middle.x, middle.y)
    if (tm - t0) % 360.0 < (tn - t0) % 360.0:  # the piece runs with the parameter
        start, end = t0, tn
    else:
        start, end = tn, t0
    if end < start:
        start -= 360.0
    return (f"ci {curve.x:.12f} {curve.y:.12f} {curve.r:.12f} {start:.12f} {end:.12f} "
            f"{curve.flat:.6f} {curve.tilt:.6f}")


def polyline_record(piece):
    coords = piece.coords
    return f"pl {len(coords)} " + " ".join(f"{x:.12f} {y:.12f}" for x, y in coords)


def write_result(exchange, lines):
    """Writes `lines` into the work file beside `exchange`, flushed, and
    renames it over the exchange file, as discveil does at trace level 0."""
    work = os.path.join(os.path.dirname(os.path.abspath(exchange)), "JWC_TEMP.$$$")
    with open(work, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("latin-1") if lines else b"")
        f.flush()
        os.fsync(f.fileno())
    os.replace(work, exchange)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("exchange", nargs="?", default="JWC_TEMP.TXT")
    parser.add_argument("--segments", type=int, default=DEFAULT_SEGMENTS,
                        help=f"segments of every full curve (default {DEFAULT_SEGMENTS})")
    parser.add_argument("--polylines", action="store_true",
                        help="write each visible piece's vertices instead of a ci record")
    parser.add_argument("--stats", action="store_true",
                        help="print the phases' times and the counts on standard error")
    args = parser.parse_args()
    if args.segments < 8:
        parser.error("--segments must be at least 8")

    t_read = time.perf_counter()
    with open(args.exchange, "rb") as f:
        data = f.read()
    text = data.decode("latin-1")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()

    echoed = []
    curves = []
    visible = []  # one Shapely geometry per curve: what is still drawn of it
    t_geometry = time.perf_counter()
    differences = 0
    for raw in lines:
        line = raw[:-1] if raw.endswith("\r") else raw
        curve = parse_closed_curve(line) if line.startswith("ci") else None
        if curve is None:
            echoed.append(line)
            continue
        ring = curve.ring(args.segments)
        disc = Polygon(ring)
        for j, seen in enumerate(visible):
            if not seen.is_empty:
                visible[j] = seen.difference(disc)
                differences += 1
        curves.append(curve)
        visible.append(LineString(ring))

    out = list(echoed)
    pieces = vertices = 0
    length = 0.0
    for curve, seen in zip(curves, visible):
        for piece in pieces_of(seen):
            pieces += 1
            vertices += len(piece.coords)
            length += piece.length
            out.append(polyline_record(piece) if args.polylines else arc_record(curve, piece))
    t_write = time.perf_counter()

    write_result(args.exchange, out)
    t_end = time.perf_counter()

    if args.stats:
        ms = 1e3
        print(f"peer: {len(curves)} closed curves, {differences} differences, {pieces} visible pieces, "
              f"{vertices} vertices, visible length {length:.9f}", file=sys.stderr)
        print(f"peer: import {(_T_IMPORTED - _T_START) * ms:.3f} ms, read {(t_geometry - t_read) * ms:.3f} ms, "
              f"geometry and records {(t_write - t_geometry) * ms:.3f} ms, "
              f"write {(t_end - t_write) * ms:.3f} ms", file=sys.stderr)


if __name__ == "__main__":
    main()
