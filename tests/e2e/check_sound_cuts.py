#!/usr/bin/env python3
"""Independent geometric check of the golden cases whose cuts are judged against the exact
crossings (group sound_cuts, and the overlap cases the judgement changed).

Nothing here comes from second_implementation.py or from the program. Every written record of a case is
compared with the curves' own equations:

  * the drawn parts of every input curve must lie outside every later curve, the parts
    left out inside one (dense sampling at 0.01 degrees, in doubles);
  * every end of a written arc must lie on the outline of a later curve: the signed
    clearance |F| / |grad F| of the later curve's conic F, in 60-digit decimal arithmetic
    on the decimal input values;
  * for a circle cut by a later circle, every end is also compared with the closed-form
    crossing angles, worked out from the stored circle's centre in 60-digit decimal;
  * level 1 shows exactly the listed marker lines, in the work file and on standard output,
    and writes the same records as level 0;
  * no arc is written whose two end angles print alike, and none twice.

A case is checked with the tolerance it is listed with: 1e-9 (drawing units, and degrees for
the circle crossings) where the judgement or the retry cut at the exact crossings, and 1e-5
where a cut of the search is kept (the search's own precision). In a drawing whose largest
semi-axis R is below 1 these are 1e-9 * R and 1e-5 * R (a detail of a hundredth of a unit is
judged as one of a unit), and a conic cut at exact crossings in a drawing larger than 1 is
held to 1e-9 * R (its ends are exact to the size of the curves, not to a fixed unit).

Run:  python3 tests/e2e/check_sound_cuts.py [--cases DIR]      (exit status 1 on a failure)
      python3 tests/e2e/check_sound_cuts.py --self-test   (known-wrong results are rejected,
                                                     results worked out here accepted)
"""

import argparse
import decimal
import math
import os
import sys

from decimal import Decimal as D

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CASES = os.path.normpath(os.path.join(HERE, "..", "cases"))
EXACT = 1e-9
SEARCH = 1e-5


def of_size(tol, inputs):
    """tol for a drawing of size 1, scaled to the input's size: its largest semi-axis R when
    below 1 (max(r, flatness * r) of every curve); unchanged from size 1 up."""
    R = 0.0
    for line in inputs.split("\n"):
        f = line.split()[1:]
        if f:
            r = float(f[2])
            R = max(R, r, r * float(f[5]) if len(f) > 5 else r)
    return tol * min(1.0, R)

decimal.getcontext().prec = 60

# Inputs of tall ellipses (flatness above 1), small drawings and large conic pairs, for the
# cases and for the faults and right results of the self-test.
TALL = "ci 0 0 1 0 0 3 0\n"          # semi-axes 1 across, 3 along y
SMALL = "ci 0 0 0.00012\nci 0.00024 0 0.00024\n"
SHALLOW = "ci 0 0 0.001\nci 0.001995 0 0.001\n"
LARGE = "ci 0 0 1000000 0 0 0.6 0\nci 800000 300000 600000\n"

# case folder of level 0 -> (marker lines of its level-1 twin, tolerance)
# The markers follow from the rule for each pair (see the why files): two circles with two
# crossings are cut at them ("check circles"); two circles without crossings whose stored one
# is not inside are left ("check whole"); other pairs are cut at the roots of the conic
# ("check conic(n)" with n hidden arcs), hidden ("check inside") or left whole; a pair whose
# planned outcome is right within the tolerance writes no check marker. Where the search
# makes no cut of a pair with an ellipse, the retry cuts it at the exact crossings
# ("conic(n)") or hides it ("inside"), and that outcome is not judged again.
CHECKS = {
    "sound_cuts/touching_inside_keeps_earlier_whole": (["# retry aaa(0) check whole"], EXACT),
    "sound_cuts/poking_out_by_7e_10": (["# retry aaa(0) check circles"], EXACT),
    "sound_cuts/shallow_crossing": (["# retry aaa(0) check circles"], EXACT),
    "sound_cuts/crossing_paired_with_itself": (["# retry aaa(0) check circles"], EXACT),
    "sound_cuts/tilt_lifted_bounds": (["# retry aaa(0) check circles"], EXACT),
    "sound_cuts/circle_under_ellipse": (["# retry aaa(0) check conic(1)"], EXACT),
    "sound_cuts/four_crossings": (["# retry aaa(0) check conic(2)"], EXACT),
    "sound_cuts/concentric_ellipses_touching_short_axis": (["# retry aaa(0) check whole"],
                                                           EXACT),
    "sound_cuts/near_round_ellipses": (["# retry aaa(0) check conic(1)"], EXACT),
    "sound_cuts/three_circles_zero_length_arc": ([], SEARCH),
    "sound_cuts/retried_ellipse_cut_at_exact_crossings": (["# retry aaa(0) conic(1)"], EXACT),
    "sound_cuts/one_crossing_found_twice_retried_exactly": (["# retry aaa(0) conic(1)"],
                                                            EXACT),
    "sound_cuts/no_cut_planned_but_mostly_covered": (["# retry aaa(0) conic(1)"], EXACT),
    "sound_cuts/ellipse_inside_later_ellipse_hidden": (["# retry aaa(0) inside"], EXACT),
    "sound_cuts/circle_touched_inside_by_ellipse": (["# retry aaa(0) check whole"], EXACT),
    # size 0.098: every cut at the exact crossings
    "sound_cuts/piece_from_zero_kept": (
        ["# retry aaa(0) check conic(1)", "# retry aaa(0) check conic(2)",
         "# retry aaa(1) check conic(1)"], EXACT * 0.0979),
    # size 0.0129: every cut at the exact crossings
    "sound_cuts/arc_from_start_to_zero_drawn_once": (
        ["# retry aaa(0) check circles", "# retry aaa(1) check circles",
         "# retry aaa(0) check circles", "# retry aaa(1) check circles"], EXACT * 0.0128),
    "sound_cuts/ellipse_inside_same_shape_hidden": (["# retry aaa(0) inside"], EXACT),
    "sound_cuts/circle_under_tall_ellipse": (["# retry aaa(0) check conic(2)"], EXACT),
    "sound_cuts/tall_ellipse_under_circle_between_its_semi_axes": (
        ["# retry aaa(0) check conic(2)"], EXACT),
    "sound_cuts/circle_over_tall_ellipse_long_end": ([], SEARCH),
    "sound_cuts/circle_across_tall_ellipse_side": ([], SEARCH),
    "sound_cuts/circle_inside_tall_ellipse_long_end": (["# retry aaa(0) inside"], EXACT),
    "sound_cuts/circle_beside_tall_ellipse": ([], EXACT),
    "sound_cuts/small_circles_through_a_centre": (["# retry aaa(0) check circles"],
                                                  of_size(EXACT, SMALL)),
    "sound_cuts/shallow_crossing_of_size_1e_3": (["# retry aaa(0) check circles"],
                                                 of_size(EXACT, SHALLOW)),
    # a conic cut at the exact crossings: its ends to 1e-9 of the size 1e6
    "sound_cuts/large_ellipse_under_circle": (["# retry aaa(0) conic(1)"], EXACT * 1e6),
    "overlap/radius_6_over_ellipse": (None, EXACT),
    "overlap/radius_4_at_5_999995_not_hidden": (None, EXACT),
}


# ------------------------------------------------------------ decimal functions

def d_pi():
    """pi to the context's precision (the recipe of the decimal module's documentation)."""
    decimal.getcontext().prec += 2
    three = D(3)
    lasts, t, s, n, na, d, da = 0, three, 3, 1, 0, 0, 24
    while s != lasts:
        lasts = s
        n, na = n + na, na + 8
        d, da = d + da, da + 32
        t = (t * n) / d
        s += t
    decimal.getcontext().prec -= 2
    return +s


PI = d_pi()


def d_cos_sin(x):
    x = x % (2 * PI)
    decimal.getcontext().prec += 4
    c, s = D(0), D(0)
    term = D(1)
    k = 0
    while True:
        if k % 4 == 0:
            c += term
        elif k % 4 == 1:
            s += term
        elif k % 4 == 2:
            c -= term
        else:
            s -= term
        k += 1
        term = term * x / k
        if abs(term) < D(10) ** (-70):
            break
    decimal.getcontext().prec -= 4
    return +c, +s


def d_atan(x):
    if x < 0:
        return -d_atan(-x)
    if x > 1:
        return PI / 2 - d_atan(1 / x)
    halvings = 0
    while x > D("0.1"):
        x = x / (1 + (1 + x * x).sqrt())
        halvings += 1
    total, power, k = D(0), x, 1
    while abs(power) > D(10) ** (-70):
        total += power / k if (k // 2) % 2 == 0 else -power / k
        power = power * x * x
        k += 2
    return total * (2 ** halvings)


def d_atan2(y, x):
    if x > 0:
        return d_atan(y / x)
    if x < 0:
        return d_atan(y / x) + (PI if y >= 0 else -PI)
    return PI / 2 if y > 0 else -PI / 2


def d_radians(deg):
    return deg * PI / 180


def d_degrees(rad):
    return rad * 180 / PI


# ------------------------------------------------------------ curves

class Curve:
    """A closed curve of an input record: centre, radius, flatness, tilt (degrees), kept both
    as the decimal values written in the record and as doubles."""

    def __init__(self, x, y, r, flat="1", tilt="0"):
        self.text = (x, y, r, flat, tilt)
        self.dx, self.dy, self.dr, self.dflat, self.dtilt = (D(v) for v in self.text)
        self.x, self.y, self.r, self.flat, self.tilt = (float(v) for v in self.text)
        self.dc, self.ds = d_cos_sin(d_radians(self.dtilt))
        self.c, self.s = math.cos(math.radians(self.tilt)), math.sin(math.radians(self.tilt))

    def is_circle(self):
        return self.flat == 1

    def point(self, t):
        u = self.r * math.cos(t)
        v = self.r * self.flat * math.sin(t)
        return self.x + u * self.c - v * self.s, self.y + u * self.s + v * self.c

    def d_point(self, t):
        ct, st = d_cos_sin(t)
        u = self.dr * ct
        v = self.dr * self.dflat * st
        return self.dx + u * self.dc - v * self.ds, self.dy + u * self.ds + v * self.dc

    def clearance(self, p):
        """Signed distance estimate of point p from this outline: > 0 outside, < 0 inside."""
        px, py = p[0] - self.x, p[1] - self.y
        qx = px * self.c + py * self.s
        qy = -px * self.s + py * self.c
        b = self.r * self.flat
        f = (qx / self.r) ** 2 + (qy / b) ** 2 - 1
        g = math.hypot(2 * qx / self.r ** 2, 2 * qy / b ** 2)
        return f / g if g > 0 else (math.inf if f > 0 else -math.inf)

    def d_clearance(self, p):
        px, py = p[0] - self.dx, p[1] - self.dy
        qx = px * self.dc + py * self.ds
        qy = -px * self.ds + py * self.dc
        b = self.dr * self.dflat
        f = (qx / self.dr) ** 2 + (qy / b) ** 2 - 1
        g = ((2 * qx / self.dr ** 2) ** 2 + (2 * qy / b ** 2) ** 2).sqrt()
        return f / g


def circle_crossings(stored, later):
    """Parameter angles (degrees) on a stored circle where a later circle crosses it, from the
    intersection points found from the stored circle's own centre."""
    vx, vy = later.dx - stored.dx, later.dy - stored.dy
    d = (vx * vx + vy * vy).sqrt()
    if d == 0:
        return []
    a = (d * d + stored.dr * stored.dr - later.dr * later.dr) / (2 * d)
    h2 = stored.dr * stored.dr - a * a
    if h2 <= 0:
        return []
    h = h2.sqrt()
    out = []
    for sign in (1, -1):
        px = a * vx / d - sign * h * vy / d
        py = a * vy / d + sign * h * vx / d
        out.append(d_degrees(d_atan2(py, px)) - stored.dtilt)
    return out


def parse_records(data):
    """The 'ci' records of a result: (x, y, r, start, end, flat, tilt) as strings; a 3-value
    record gets start and end None."""
    out = []
    for line in data.decode("latin-1").replace("\r\n", "\n").split("\n"):
        if not line.startswith("ci "):
            continue
        f = line.split()[1:]
        out.append(tuple(f) if len(f) == 7 else (f[0], f[1], f[2], None, None, "1", "0"))
    return out


def input_curves(data):
    curves = []
    for line in data.decode("latin-1").replace("\r\n", "\n").split("\n"):
        if not line.startswith("ci "):
            continue
        f = line.split()[1:]
        if len(f) == 3:
            curves.append(Curve(*f))
        else:
            assert f[3] == f[4], "only closed curves are taken in"
            curves.append(Curve(f[0], f[1], f[2], f[5], f[6]))
    return curves


def owner(record, curves):
    """The input curve a record was written for (a 3-value record is a closed circle, whose
    tilt it does not show)."""
    for k, c in enumerate(curves):
        if (abs(float(record[0]) - c.x) < 1e-9 and abs(float(record[1]) - c.y) < 1e-9
                and abs(float(record[2]) - c.r) < 1e-9 and abs(float(record[5]) - c.flat) < 1e-6
                and (record[3] is None or abs(float(record[6]) - c.tilt) < 1e-6)):
            return k
    raise AssertionError("record %r belongs to no input curve" % (record,))


def turn_difference(a, b):
    """a - b in degrees, brought into -180 to 180."""
    r = (a - b + 180) % 360
    if r < 0:
        r += 360
    return r - 180


def in_arcs(deg, arcs):
    for s, e in arcs:
        for k in (-1, 0, 1, 2):
            if s <= deg + 360 * k <= e:
                return True
    return False


# ------------------------------------------------------------ one case

def check_case(name, inputs, result0, work1=None, stdout1=None, markers=None, tol=EXACT):
    """Checks one case; returns report lines, raises AssertionError on a failure."""
    curves = input_curves(inputs)
    records = parse_records(result0)
    report = []
    if work1 is not None:
        assert parse_records(work1) == records, "level 1 writes other records than level 0"
        if markers is not None:
            got = [l for l in work1.decode("latin-1").replace("\r\n", "\n").split("\n")
                   if l.startswith("# retry")]
            assert got == markers, "markers in the work file: %r, expected %r" % (got, markers)
            out = [l for l in stdout1.decode("latin-1").split("\n") if l.startswith("# retry")]
            assert out == markers, "markers on standard output: %r" % (out,)
            report.append("level 1 markers: %s" % (", ".join(markers) or "none"))
    report.append("every 0.01 degrees of every curve: the drawn points lie outside every "
                  "later curve, the points left out inside one (within %g)" % tol)
    arcs = {k: [] for k in range(len(curves))}
    whole = set()
    for rec in records:
        k = owner(rec, curves)
        if rec[3] is None or (rec[3] == rec[4] == "0.000000000000"):
            whole.add(k)
        else:
            assert rec[3] != rec[4], "an arc whose ends print alike is written: %r" % (rec,)
            assert (D(rec[3]), D(rec[4])) not in [(a[2], a[3]) for a in arcs[k]], \
                "an arc is written twice: %r" % (rec,)
            arcs[k].append((float(rec[3]), float(rec[4]), D(rec[3]), D(rec[4])))
    for k, c in enumerate(curves):
        later = curves[k + 1:]
        mine = [(a[0], a[1]) for a in arcs[k]]
        label = "curve %d (ci %s)" % (k, " ".join(c.text))
        if k in whole:
            mine = [(0.0, 360.0)]
        # dense sampling: drawn parts outside every later curve, the rest inside one
        worst_drawn, worst_left, worst_drawn_all = 0.0, 0.0, math.inf
        for i in range(36000):
            deg = i / 100
            p = c.point(math.radians(deg))
            clear = min((l.clearance(p) for l in later), default=math.inf)
            if in_arcs(deg, mine):
                worst_drawn = min(worst_drawn, clear)
                worst_drawn_all = min(worst_drawn_all, clear)
            else:
                worst_left = max(worst_left, clear)
        assert worst_drawn >= -tol, "%s: a drawn point lies %.3g inside a later curve" % (
            label, -worst_drawn)
        assert worst_left <= tol, "%s: a point left out lies %.3g outside every later curve" % (
            label, worst_left)
        if k in whole:
            report.append("%s: whole; %s" % (label, "no later curve" if not later else
                                            "least clearance of a sample from the later "
                                            "curves %.3g" % worst_drawn_all))
            continue
        if not arcs[k]:
            report.append("%s: not written; every sample lies inside a later curve" % label)
            continue
        for s, e, ds, de in arcs[k]:
            ends = []
            for end in (ds, de):
                p = c.d_point(d_radians(end))
                clear = min(abs(l.d_clearance(p)) for l in later)
                assert clear <= tol, "%s: end %s lies %.3g off every later outline" % (
                    label, end, clear)
                ends.append("%s off the outline by %.2g" % (end, clear))
                if c.is_circle():
                    crossings = [x for l in later if l.is_circle()
                                 for x in circle_crossings(c, l)]
                    if crossings:
                        diff = min(abs(turn_difference(end, x)) for x in crossings)
                        if tol <= EXACT:
                            assert diff <= EXACT, \
                                "%s: end %s is %.3g degrees from the closed-form crossing" % (
                                    label, end, diff)
                        ends[-1] += ", %.2g deg from the closed-form crossing" % diff
            mid = c.d_point(d_radians((ds + de) / 2))
            clear = min(l.d_clearance(mid) for l in later)
            assert clear >= -tol, "%s: arc midpoint lies %.3g inside" % (label, -clear)
            report.append("%s: arc %s..%s, midpoint clearance %.3g; ends: %s" % (
                label, ds, de, clear, "; ".join(ends)))
    return report


# Results the check must reject: what the search's cuts write for these inputs without the
# judgement, and the right results with one fault put in.
C = "ci %s %s %s\n"
A = "ci %s %s %s %s %s %s %s\n"
Z = "0.000000000000"  # start and end of a closed ellipse
FAULTS = [  # (what is wrong, input, result records, tolerance)
    ("the earlier circle erased by a touching one", "ci 0 0 10\nci 3 4 5\n",
     A % ("0", "0", "10", "53.129610240000", "53.129994240000", "1", "0") + C % ("3", "4", "5"),
     EXACT),
    ("the touching circle's earlier circle hidden", "ci 0 0 10\nci 3 4 5\n",
     C % ("3", "4", "5"), EXACT),
    ("0.001 degrees kept of a shallow crossing", "ci 0 0 5.1874\nci 0.3569 12.8810 7.7108\n",
     A % ("0", "0", "5.1874", "91.458665660377", "91.459930050000", "1", "0")
     + C % ("0.3569", "12.8810", "7.7108"), EXACT),
    ("one end a millionth of a degree off", "ci 0 0 5.1874\nci 0.3569 12.8810 7.7108\n",
     A % ("0", "0", "5.1874", "-268.541207036828", "85.366975274588", "1", "0")
     + C % ("0.3569", "12.8810", "7.7108"), EXACT),
    ("the large circle removed", "ci 135.436876680 37.022084007 100\n"
     "ci 33.931793798 58.519066838 7.149570952\n",
     C % ("33.931793798", "58.519066838", "7.149570952"), EXACT),
    ("the covered side kept (tilt 120)",
     "ci 18.241 17.913 11.697 0 0 1 120\nci 12.358 14.153 17.547 0 0 1 90\n",
     A % ("18.241", "17.913", "11.697", "-45.915826655840", "231.083438926200", "1", "120")
     + C % ("12.358", "14.153", "17.547"), EXACT),
    ("the arc inside the ellipse kept", "ci -8.69 -9.19 4.6\nci -6.67 0.76 6.2 0 0 0.53 60\n",
     A % ("-8.69", "-9.19", "4.6", "79.065382075795", "101.693932584270", "1", "0")
     + A % ("-6.67", "0.76", "6.2", Z, Z, "0.53", "60"), EXACT),
    ("four crossings cut as two", "ci -2.934442802 -3.623735072 10 0 0 0.3 -78\n"
     "ci -0.623735072 -5.934442802 10 0 0 0.3 -12\n",
     A % ("-2.934442802", "-3.623735072", "10", "51.564330000000", "292.048780800000", "0.3",
          "-78") + A % ("-0.623735072", "-5.934442802", "10", Z, Z, "0.3", "-12"), EXACT),
    ("the appended piece of four crossings missing",
     "ci -2.934442802 -3.623735072 10 0 0 0.3 -78\nci -0.623735072 -5.934442802 10 0 0 0.3 -12\n",
     A % ("-2.934442802", "-3.623735072", "10", "-67.951202064509", "51.564379239254", "0.3",
          "-78") + A % ("-0.623735072", "-5.934442802", "10", Z, Z, "0.3", "-12"), EXACT),
    ("half of the outer concentric ellipse hidden",
     "ci 169.919039141 12.682385771 20 0 0 0.25 0\n"
     "ci 169.919039141 12.682385771 15 0 0 0.333333333 0\n",
     A % ("169.919039141", "12.682385771", "20", "89.999996928000", "270.000000000000", "0.25",
          "0") + A % ("169.919039141", "12.682385771", "15", Z, Z, "0.333333333", "0"),
     EXACT),
    ("near-round ellipses cut off their crossings",
     "ci 14.176181 15.262048 5 0 0 0.99759 0\nci 7.376181 10.737952 5 0 0 0.99759 0\n",
     A % ("14.176181", "15.262048", "5", "-111.120695040000", "248.879250000000", "0.99759",
          "0") + A % ("7.376181", "10.737952", "5", Z, Z, "0.99759", "0"), EXACT),
    ("an arc whose ends print alike written", "ci 0 0 5\nci -6.6 0 10.4\nci 12.6 0 10.4\n",
     A % ("-6.6", "0", "10.4", "22.619850000000", "337.380115200000", "1", "0")
     + C % ("12.6", "0", "10.4")
     + A % ("0", "0", "5", "306.869881263158", "306.869881263158", "1", "0")
     + A % ("0", "0", "5", "53.130056842105", "53.130078315789", "1", "0"), SEARCH),
    ("an arc written twice",
     "ci 999.31768368047608 -1000.6823529411764 0.012326283100744658\n"
     "ci 999.33536329254957 -1000.6645060023493 0.012875060584780574\n"
     "ci 999.34085519707241 -1000.6394176900674 0.012878315248488731\n"
     "ci 999.31867322305482 -1000.6790380659656 0.011808853003273665\n",
     A % ("999.317683680476", "-1000.682352941176", "0.012326283101", "-213.287424000000",
          "0.000000000000", "1", "0")
     + A % ("999.335363292550", "-1000.664506002349", "0.012875060585", "-113.882400000000",
            "73.396523499918", "1", "0")
     + C % ("999.340855197072", "-1000.639417690067", "0.012878315248")
     + C % ("999.318673223055", "-1000.679038065966", "0.011808853003")
     + A % ("999.317683680476", "-1000.682352941176", "0.012326283101", "-213.287424000000",
            "0.000000000000", "1", "0")
     + A % ("999.335363292550", "-1000.664506002349", "0.012875060585", "81.908580642783",
            "195.924480000000", "1", "0"), SEARCH),
]


# What the program wrote while it took the radius for the larger semi-axis, judged every pair
# with margins of 1e-5 drawing units and kept the cuts of a search rescaled to radius 10.
FAULTS += [
    ("a circle under a tall ellipse on its centre left whole", "ci 0 0 1.5\n" + TALL,
     C % ("0", "0", "1.5") + A % ("0", "0", "1", Z, Z, "3", "0"), EXACT),
    ("a tall ellipse left whole under a circle between its semi-axes", TALL + "ci 0 0 2.5\n",
     A % ("0", "0", "1", Z, Z, "3", "0") + C % ("0", "0", "2.5"), EXACT),
    ("a circle over a tall ellipse's long end left whole", "ci 0 3.5 1\n" + TALL,
     C % ("0", "3.5", "1") + A % ("0", "0", "1", Z, Z, "3", "0"), EXACT),
    ("small circles cut 3.5 degrees off their crossings (72..282 for 75.52..284.48)", SMALL,
     A % ("0", "0", "0.00012", "72.000000000000", "282.000000000000", "1", "0")
     + C % ("0.00024", "0", "0.00024"), of_size(SEARCH, SMALL)),
    ("a shallow crossing of size 1e-3 (overlap 5e-6) not cut", SHALLOW,
     C % ("0", "0", "0.001") + C % ("0.001995", "0", "0.001"), of_size(SEARCH, SHALLOW)),
    ("a large ellipse cut by the search rescaled to radius 10, 0.9 units off", LARGE,
     A % ("0", "0", "1000000", "74.437370880000", "330.449799167999", "0.6", "0")
     + C % ("800000", "300000", "600000"), 1e-9 * 1e6),
]


def right_results():
    """Results worked out here in closed form, which the check must accept (so that the
    faults above are rejected for being wrong, not for being small, tall or large)."""
    def deg(x):
        return "%.12f" % x
    out = []
    # Circles r = 1.2e-4 and R = 2.4e-4 at distance d = 2.4e-4: cos(gamma) = r / (2d) = 1/4.
    g = d_degrees(d_atan((1 - D("0.0625")).sqrt() / D("0.25")))
    out.append(("small circles cut at their crossings", SMALL,
                A % ("0", "0", "0.00012", deg(g), deg(360 - g), "1", "0")
                + C % ("0.00024", "0", "0.00024"), of_size(EXACT, SMALL)))
    # Shallow pair: cos(gamma) = d / (2r) = 0.9975.
    c = D("0.9975")
    g = d_degrees(d_atan((1 - c * c).sqrt() / c))
    out.append(("the shallow pair of size 1e-3 cut at its crossings", SHALLOW,
                A % ("0", "0", "0.001", deg(g), deg(360 - g), "1", "0")
                + C % ("0.001995", "0", "0.001"), of_size(EXACT, SHALLOW)))
    # Circle 1.5 under the tall ellipse: inside where 2.25 cos^2 + 0.25 sin^2 < 1, that is
    # |cos t| < sqrt(0.375); visible -t0..t0 and 180-t0..180+t0.
    c = D("0.375").sqrt()
    t0 = d_degrees(d_atan((1 - c * c).sqrt() / c))
    out.append(("the circle under the tall ellipse cut at its four crossings",
                "ci 0 0 1.5\n" + TALL,
                A % ("0", "0", "1.5", deg(-t0), deg(t0), "1", "0")
                + A % ("0", "0", "1.5", deg(180 - t0), deg(180 + t0), "1", "0")
                + A % ("0", "0", "1", Z, Z, "3", "0"), EXACT))
    return out


def self_test():
    """Every fault must be rejected and every right result accepted; returns the number of
    results judged the wrong way."""
    missed = 0
    for what, inputs, records, tol in right_results():
        try:
            check_case(what, inputs.encode(), records.encode(), tol=tol)
            print("ok   accepted: %s" % what)
        except AssertionError as e:
            missed += 1
            print("FAIL rejected a right result: %s (%s)" % (what, e))
    for what, inputs, records, tol in FAULTS:
        try:
            check_case(what, inputs.encode(), records.encode(), tol=tol)
        except AssertionError as e:
            print("ok   rejected: %s (%s)" % (what, e))
            continue
        missed += 1
        print("FAIL not rejected: %s" % what)
    print("%d right results, %d faults, %d judged the wrong way" % (
        len(right_results()), len(FAULTS), missed))
    return missed


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_folder(root, name, markers, tol):
    folder = os.path.join(root, name)
    inputs = read(os.path.join(folder, "input", "JWC_TEMP.TXT"))
    result0 = read(os.path.join(folder, "expected", "JWC_TEMP.TXT"))
    work1 = stdout1 = None
    twin = folder + "_t1"
    if os.path.isdir(twin):
        work1 = read(os.path.join(twin, "expected", "JWC_TEMP.$$$"))
        so = os.path.join(twin, "stdout")
        stdout1 = read(so) if os.path.exists(so) else b""
    elif "JWC_TEMP.$$$" in os.listdir(os.path.join(folder, "expected")):
        result0 = read(os.path.join(folder, "expected", "JWC_TEMP.$$$"))
    return check_case(name, inputs, result0, work1, stdout1, markers, tol)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cases", default=DEFAULT_CASES)
    ap.add_argument("--self-test", action="store_true",
                    help="check that results known to be wrong are rejected")
    args = ap.parse_args()
    if args.self_test:
        return 1 if self_test() else 0
    failures = 0
    for name, (markers, tol) in CHECKS.items():
        try:
            lines = check_folder(args.cases, name, markers, tol)
            print("ok   %s" % name)
            for l in lines:
                print("       " + l)
        except (AssertionError, OSError) as e:
            failures += 1
            print("FAIL %s: %s" % (name, e))
    print("%d cases checked, %d failed" % (len(CHECKS), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
