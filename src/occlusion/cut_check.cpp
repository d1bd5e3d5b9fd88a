#include "occlusion/cut_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "occlusion/angles.h"
#include "occlusion/clipping.h"
#include "text/invariant.h"

namespace discveil {
namespace {

constexpr double kTwoPi = 2 * kPi;

// Every end a valid search entry gives lies within this distance of the
// current outline; the tolerance never faults the search for it.
constexpr double kSearchPrecision = 1e-5;
// Rounding of the coordinates, per drawing unit of coordinate and radius.
constexpr double kCoordinateRounding = 1e-12;
// The rescaled search sees the pair with its larger radius at 10, so its
// precision at the drawing's scale is 1e-5 * (larger radius) / 10.
constexpr double kRescaledLargerRadius = 10;

// Conic roots: a sign scan over 720 parameter angles, refined by halving;
// a pair of roots inside one step shows as a dip of |F| that a
// golden-section search follows down.
constexpr int kRootGrid = 720;
constexpr int kGoldenSteps = 200;
constexpr double kGoldenBracket = 1e-15;
constexpr double kGoldenRatio = 0.6180339887498949;  // (sqrt(5) - 1) / 2
// Roots closer than this are one root.
constexpr double kRootMerge = 1e-13;
// A wrong piece of a conic pair is sampled at least every quarter degree.
constexpr double kSampleStep = (0.25 * kPi) / 180;

// Each grid step holds at most one halved sign change, and a golden-section
// dip needs the two steps around it free of sign changes and gives two
// roots: at most two roots per grid point.
constexpr int kMaxRoots = 2 * kRootGrid;
// Cut points of the measure: the breaks, the ends of two drawn arcs after
// and of one before.
constexpr int kMaxCutPoints = kMaxRoots + 6;

// A parameter angle in radians brought into [0, 2π).
double withinTwoPi(double t) {
    double r = std::fmod(t, kTwoPi);
    if (r < 0) r += kTwoPi;
    if (r >= kTwoPi) r = 0;
    return r;
}

bool isTwoCircles(const Curve& current, const Curve& stored) {
    return current.flatness == 1 && stored.flatness == 1;
}

// The geometry of a curve is finite (its angles are checked apart).
bool isFinite(const Curve& c) {
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.radius) &&
           std::isfinite(c.flatness) && std::isfinite(c.tilt);
}

bool isSameCurve(const Curve& current, const Curve& stored) {
    const bool sameCircle =
        current.x == stored.x && current.y == stored.y && current.radius == stored.radius;
    if (isTwoCircles(current, stored)) return sameCircle;
    return sameCircle && current.flatness == stored.flatness &&
           std::fmod(current.tilt - stored.tilt, 180.0) == 0;
}

// A sorted set of parameter angles in [0, 2π).
struct AngleSet {
    int count = 0;
    double at[kMaxCutPoints];

    void add(double t) {
        // Bounded by construction (see kMaxRoots).
        DISCVEIL_INVARIANT(count < kMaxCutPoints);
        if (count < kMaxCutPoints) at[count++] = t;
    }
    // Sorts the angles and merges those within `within` of each other, also
    // across 2π: the first of them stands for all.
    void sortAndMerge(double within) {
        std::sort(at, at + count);
        int kept = 0;
        for (int k = 0; k < count; ++k) {
            if (kept == 0 || at[k] - at[kept - 1] > within) at[kept++] = at[k];
        }
        if (kept > 1 && at[0] + kTwoPi - at[kept - 1] <= within) --kept;
        count = kept;
    }
};

// ---------------------------------------------------------------- two circles

// The stored circle as seen from the current centre.
struct CirclePair {
    double d = 0;    // centre distance
    double phi = 0;  // direction from the current centre to the stored one
    double t2 = 0;   // the stored circle's tilt, radians
    double CR = 0;   // current radius
    double Dr0 = 0;  // stored radius
    double a = 0;    // from the current centre to the crossings' chord, along phi
    bool crosses = false;
    double beta = 0;  // the crossings lie at phi ± beta about the stored centre
};

CirclePair circlePair(const Curve& current, const Curve& stored) {
    CirclePair p;
    const double dx = stored.x - current.x;
    const double dy = stored.y - current.y;
    p.d = std::sqrt(dx * dx + dy * dy);
    p.phi = std::atan2(dy, dx);
    p.t2 = degreesToRadians(stored.tilt);
    p.CR = current.radius;
    p.Dr0 = stored.radius;
    p.a = (p.d * p.d + p.CR * p.CR - p.Dr0 * p.Dr0) / (2 * p.d);
    const double h2 = p.CR * p.CR - p.a * p.a;
    p.crosses = p.d > 0 && h2 > 0 && std::isfinite(h2);
    if (p.crosses) p.beta = std::atan2(std::sqrt(h2), p.a - p.d);
    return p;
}

// Distance from the current centre to the stored circle's point at t.
double centreDistance(const CirclePair& p, double t) {
    const double square = p.d * p.d + p.Dr0 * p.Dr0 + 2 * p.d * p.Dr0 * std::cos(t + p.t2 - p.phi);
    // Rounding can take the square of a touching point a hair below 0.
    return std::sqrt(square > 0 ? square : 0);
}

// ---------------------------------------------------------------- other pairs

// The stored curve in the current curve's own frame, and the current
// curve's conic F = (u / CR)² + (v / (HP·CR))² − 1 along it: negative inside
// the current curve, positive outside.
struct ConicPair {
    double ox = 0, oy = 0;  // stored centre relative to the current one, current frame
    double c = 1, s = 0;    // cosine and sine of the tilt difference
    double CR = 0, HP = 0, Dr0 = 0, Dhen0 = 0;
    bool sameShape = false;  // same flatness (not 1) and the identical tilt

    void pointAt(double cosT, double sinT, double& u, double& v) const {
        u = ox + Dr0 * c * cosT - Dhen0 * Dr0 * s * sinT;
        v = oy + Dr0 * s * cosT + Dhen0 * Dr0 * c * sinT;
    }
    double valueAt(double cosT, double sinT) const {
        double u, v;
        pointAt(cosT, sinT, u, v);
        return valueOf(u, v);
    }
    double value(double t) const { return valueAt(std::cos(t), std::sin(t)); }
    // First-order distance of the stored point at t from the current outline.
    double distance(double t) const {
        double u, v;
        pointAt(std::cos(t), std::sin(t), u, v);
        return std::fabs(valueOf(u, v)) /
               std::hypot((2 * u) / (CR * CR), (2 * v) / ((HP * CR) * (HP * CR)));
    }

  private:
    double valueOf(double u, double v) const {
        const double p = u / CR;
        const double q = v / (HP * CR);
        return p * p + q * q - 1;
    }
};

ConicPair conicPair(const Curve& current, const Curve& stored) {
    ConicPair f;
    const double theta1 = degreesToRadians(current.tilt);
    const double theta2 = degreesToRadians(stored.tilt);
    const double offset[2] = {stored.x - current.x, stored.y - current.y};
    double turned[2];
    rotate(offset, -theta1, turned);
    f.ox = turned[0];
    f.oy = turned[1];
    f.c = std::cos(theta2 - theta1);
    f.s = std::sin(theta2 - theta1);
    f.CR = current.radius;
    f.HP = current.flatness;
    f.Dr0 = stored.radius;
    f.Dhen0 = stored.flatness;
    f.sameShape =
        current.flatness == stored.flatness && current.flatness != 1 && current.tilt == stored.tilt;
    return f;
}

// The grid's parameter angles and their cosines and sines, formed once.
struct RootGrid {
    double t[kRootGrid + 1];
    double cosT[kRootGrid + 1];
    double sinT[kRootGrid + 1];
    RootGrid() {
        for (int i = 0; i <= kRootGrid; ++i) {
            t[i] = (kTwoPi * i) / kRootGrid;
            cosT[i] = std::cos(t[i]);
            sinT[i] = std::sin(t[i]);
        }
    }
};

const RootGrid& rootGrid() {
    static const RootGrid grid;
    return grid;
}

bool isInside(double F) { return F < 0; }

// Whether the piece (u, v) between two consecutive roots lies inside the
// current curve. F keeps its side on the piece, but where the curves touch
// it only grazes 0 and rounding can put it on either side: the piece is
// judged by the sample farthest from 0.
constexpr int kPieceSamples = 8;
bool pieceIsInside(const ConicPair& f, double u, double v) {
    double farthest = 0;
    for (int k = 1; k < kPieceSamples; ++k) {
        const double F = f.value(u + ((v - u) * k) / kPieceSamples);
        if (std::fabs(F) > std::fabs(farthest)) farthest = F;
    }
    return isInside(farthest);
}

// Halves [lo, hi], whose ends lie on different sides of the current curve,
// until the midpoint equals an end; the lower end is the root.
double halveToRoot(const ConicPair& f, double lo, double hi) {
    const bool loInside = isInside(f.value(lo));
    for (;;) {
        const double mid = (lo + hi) / 2;
        if (mid == lo || mid == hi) return lo;
        if (isInside(f.value(mid)) == loInside) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
}

// Golden-section search on [a, b] for the extremum of F towards 0: the
// minimum where F is not negative around it, the maximum where it is.
double extremumTowardsZero(const ConicPair& f, double a, double b, bool inside) {
    auto height = [&](double t) { return inside ? -f.value(t) : f.value(t); };
    double x1 = b - kGoldenRatio * (b - a);
    double x2 = a + kGoldenRatio * (b - a);
    double h1 = height(x1);
    double h2 = height(x2);
    for (int step = 0; step < kGoldenSteps && b - a > kGoldenBracket * (1 + std::fabs(a)); ++step) {
        if (h1 < h2) {
            b = x2;
            x2 = x1;
            h2 = h1;
            x1 = b - kGoldenRatio * (b - a);
            h1 = height(x1);
        } else {
            a = x1;
            x1 = x2;
            h1 = h2;
            x2 = a + kGoldenRatio * (b - a);
            h2 = height(x2);
        }
    }
    return h1 < h2 ? x1 : x2;
}

void findConicRoots(const ConicPair& f, AngleSet& roots) {
    const RootGrid& grid = rootGrid();
    double F[kRootGrid + 1];
    for (int i = 0; i < kRootGrid; ++i) F[i] = f.valueAt(grid.cosT[i], grid.sinT[i]);
    F[kRootGrid] = F[0];  // the grid closes on itself
    for (int i = 0; i < kRootGrid; ++i) {
        if (isInside(F[i]) != isInside(F[i + 1]))
            roots.add(halveToRoot(f, grid.t[i], grid.t[i + 1]));
    }
    // Two roots inside one step: F keeps its side at three grid points but
    // dips towards 0 at the middle one.
    for (int i = 0; i < kRootGrid; ++i) {
        const double before = F[i == 0 ? kRootGrid - 1 : i - 1];
        const double after = F[i + 1];
        const bool inside = isInside(F[i]);
        if (isInside(before) != inside || isInside(after) != inside) continue;
        if (std::fabs(F[i]) > std::fabs(before) || std::fabs(F[i]) > std::fabs(after)) continue;
        const double lo = (kTwoPi * (i - 1)) / kRootGrid;
        const double hi = grid.t[i + 1];
        const double dip = extremumTowardsZero(f, lo, hi, inside);
        if (isInside(f.value(dip)) == inside) continue;
        roots.add(halveToRoot(f, lo, dip));
        roots.add(halveToRoot(f, dip, hi));
    }
    for (int k = 0; k < roots.count; ++k) roots.at[k] = withinTwoPi(roots.at[k]);
    roots.sortAndMerge(kRootMerge);
}

// Same flatness and tilt: dividing y by the flatness turns both curves into
// circles, whose crossings have a closed form.
void findSameShapeRoots(const ConicPair& f, AngleSet& roots) {
    const double X = f.ox;
    const double Y = f.oy / f.HP;
    const double d = std::sqrt(X * X + Y * Y);
    const double a = (d * d + f.CR * f.CR - f.Dr0 * f.Dr0) / (2 * d);
    const double h2 = f.CR * f.CR - a * a;
    if (!(h2 > 0)) return;
    const double centre = std::atan2(Y, X);
    const double half = std::atan2(std::sqrt(h2), a - d);
    roots.add(withinTwoPi(centre - half));
    roots.add(withinTwoPi(centre + half));
    roots.sortAndMerge(kRootMerge);
}

// ---------------------------------------------------------------- exact visibility

// Where the stored curve lies outside the current one, and how far.
struct ExactVisibility {
    bool circles = false;
    CirclePair circle;
    ConicPair conic;
    AngleSet breaks;       // parameter angles between which visibility and the distance behave
    double perRadian = 0;  // arc length per radian of parameter angle, at most

    // Whether the piece (u, v), on which visibility does not change, lies
    // outside the current curve.
    bool visibleOn(double u, double v) const {
        if (circles) return centreDistance(circle, withinTwoPi((u + v) / 2)) > circle.CR;
        return !pieceIsInside(conic, u, v);
    }
    double distance(double t) const {
        return circles ? std::fabs(centreDistance(circle, t) - circle.CR) : conic.distance(t);
    }
    // The largest distance on [u, v]. Between breaks the distance from the
    // current centre is monotone, so for circles the ends bound it.
    double largestDistance(double u, double v) const {
        if (circles) return std::max(distance(u), distance(v));
        const int samples = std::max(2, static_cast<int>(std::ceil((v - u) / kSampleStep)));
        double largest = 0;
        for (int k = 0; k <= samples; ++k) {
            largest = std::max(largest, distance(u + ((v - u) * k) / samples));
        }
        return largest;
    }
    // Whether the two curves cross, where that is known in closed form.
    bool cross() const {
        if (circles) return circle.crosses;
        return !conic.sameShape || breaks.count > 0;
    }
};

void exactVisibility(const Curve& current, const Curve& stored, ExactVisibility& x) {
    x.circles = isTwoCircles(current, stored);
    if (x.circles) {
        x.circle = circlePair(current, stored);
        const CirclePair& p = x.circle;
        if (p.d > 0) {
            x.breaks.add(withinTwoPi(p.phi - p.t2));
            x.breaks.add(withinTwoPi(p.phi - p.t2 + kPi));
        }
        if (p.crosses) {
            x.breaks.add(withinTwoPi(p.phi + p.beta - p.t2));
            x.breaks.add(withinTwoPi(p.phi - p.beta - p.t2));
        }
        x.breaks.sortAndMerge(0);
        x.perRadian = stored.radius;
        return;
    }
    x.conic = conicPair(current, stored);
    if (x.conic.sameShape) {
        findSameShapeRoots(x.conic, x.breaks);
    } else {
        findConicRoots(x.conic, x.breaks);
    }
    x.perRadian = std::max(stored.radius, stored.flatness * stored.radius);
}

bool arcContains(const DrawnSet::Arc& arc, double t) {
    const double start = degreesToRadians(arc.start);
    const double end = degreesToRadians(arc.end);
    for (double turned : {t - kTwoPi, t, t + kTwoPi}) {
        if (start <= turned && turned <= end) return true;
    }
    return false;
}

bool drawnContains(const DrawnSet& set, double t) {
    if (set.whole) return true;
    for (int k = 0; k < set.count; ++k) {
        if (arcContains(set.arcs[k], t)) return true;
    }
    return false;
}

void addArcEnds(const DrawnSet& set, AngleSet& points) {
    if (set.whole) return;
    for (int k = 0; k < set.count; ++k) {
        points.add(withinTwoPi(degreesToRadians(set.arcs[k].start)));
        points.add(withinTwoPi(degreesToRadians(set.arcs[k].end)));
    }
}

enum class Piece { Right, Wrong, ShownAgain };

// The tolerance of the judgement, drawing units.
double tolerance(const Curve& current, const Curve& stored, bool rescaled) {
    const double largestCoordinate = std::max(std::max(std::fabs(current.x), std::fabs(current.y)),
                                              std::max(std::fabs(stored.x), std::fabs(stored.y)));
    const double rounding =
        kCoordinateRounding * (largestCoordinate + current.radius + stored.radius);
    double delta = kSearchPrecision + rounding;
    if (rescaled) {
        const double searchAtScale =
            kSearchPrecision * std::max(current.radius, stored.radius) / kRescaledLargerRadius +
            rounding;
        delta = std::max(delta, searchAtScale);
    }
    return delta;
}

// How wrong `after` is as what stays drawn of `before`: the largest
// distance from the current outline of a joined wrong piece longer than
// delta, or the length of a joined piece drawn again that was not drawn
// before; 0 when there is none.
double wrongness(const ExactVisibility& x, const DrawnSet& before, const DrawnSet& after,
                 double delta) {
    AngleSet points;
    for (int k = 0; k < x.breaks.count; ++k) points.add(x.breaks.at[k]);
    addArcEnds(after, points);
    addArcEnds(before, points);
    points.sortAndMerge(0);
    if (points.count == 0) points.add(0);

    const int n = points.count;
    Piece kind[kMaxCutPoints];
    auto startOf = [&](int k) { return points.at[k]; };
    auto endOf = [&](int k) { return k + 1 < n ? points.at[k + 1] : points.at[0] + kTwoPi; };
    for (int k = 0; k < n; ++k) {
        const double mid = withinTwoPi((startOf(k) + endOf(k)) / 2);
        const bool wasDrawn = drawnContains(before, mid);
        const bool drawn = drawnContains(after, mid);
        if (wasDrawn && drawn != x.visibleOn(startOf(k), endOf(k))) {
            kind[k] = Piece::Wrong;
        } else if (!wasDrawn && drawn) {
            kind[k] = Piece::ShownAgain;
        } else {
            kind[k] = Piece::Right;
        }
    }

    // Join runs of one kind, also across t = 0: start where the kind changes.
    int first = 0;
    while (first < n && kind[first] == kind[(first + n - 1) % n]) ++first;
    if (first == n) first = 0;
    double worst = 0;
    for (int done = 0; done < n;) {
        const int runStart = (first + done) % n;
        const Piece runKind = kind[runStart];
        int length = 0;
        double angle = 0;
        while (done < n && kind[(first + done) % n] == runKind) {
            const int k = (first + done) % n;
            angle += endOf(k) - startOf(k);
            ++length;
            ++done;
        }
        const double arcLength = angle * x.perRadian;
        if (runKind == Piece::Right || !(arcLength > delta)) continue;
        if (runKind == Piece::ShownAgain) {
            worst = std::max(worst, arcLength);
            continue;
        }
        for (int j = 0; j < length; ++j) {
            const int k = (runStart + j) % n;
            worst = std::max(worst, x.largestDistance(startOf(k), endOf(k)));
        }
    }
    return worst;
}

// ---------------------------------------------------------------- replacement

// The marker line of a replaced outcome.
void traceMarker(Trace& trace, int storedIndex, const char* kind) {
    trace.print(TraceLine::RetryMarker, "# retry aaa(%d) check %s\n", storedIndex, kind);
}

// An arc (start, start + length) hidden under the current curve; radians.
struct HiddenArc {
    double start;
    double length;
};

struct HiddenArcs {
    bool all = false;
    int count = 0;
    HiddenArc arcs[kMaxRoots];
};

// The pieces between consecutive roots that lie inside the current curve,
// adjacent ones joined.
void findHiddenArcs(const ConicPair& f, const AngleSet& roots, HiddenArcs& hidden) {
    const int n = roots.count;
    if (n == 0) {
        hidden.all = pieceIsInside(f, 0, kTwoPi);
        return;
    }
    bool inside[kMaxCutPoints];
    auto startOf = [&](int k) { return roots.at[k]; };
    auto endOf = [&](int k) { return k + 1 < n ? roots.at[k + 1] : roots.at[0] + kTwoPi; };
    int insideCount = 0;
    for (int k = 0; k < n; ++k) {
        inside[k] = pieceIsInside(f, startOf(k), endOf(k));
        if (inside[k]) ++insideCount;
    }
    if (insideCount == n) {
        hidden.all = true;
        return;
    }
    if (insideCount == 0) return;
    for (int k = 0; k < n; ++k) {
        if (!inside[k] || inside[(k + n - 1) % n]) continue;  // not the start of a run
        double end = endOf(k);
        for (int j = (k + 1) % n; inside[j]; j = (j + 1) % n) {
            end = endOf(j) + (j < k ? kTwoPi : 0);
        }
        hidden.arcs[hidden.count++] = {startOf(k), end - startOf(k)};
    }
}

// The pieces of one stored arc the replacement works on: the entry itself
// and the pieces its clipping appends, in order.
struct Targets {
    int count = 0;
    int entry[kArcCapacity];
};

// Clips every target that is not removed to the outside of one hidden arc;
// the pieces this appends join the targets.
int clipOutside(ArcTable& table, Targets& targets, const HiddenArc& arc, int appended,
                Trace& trace) {
    double st = withinOneTurn(radiansToDegrees(std::fmod(arc.start + arc.length, kTwoPi)));
    const double en = withinOneTurn(radiansToDegrees(std::fmod(arc.start, kTwoPi)));
    if (st > en) st = st - 360;
    for (int k = 0; k < targets.count; ++k) {
        const int j = targets.entry[k];
        if (table.isRemoved(j)) continue;
        const int before = appended;
        appended = clipToVisible(table, j, st, en, appended, trace);
        if (appended > before) {
            DISCVEIL_INVARIANT(targets.count < kArcCapacity);
            if (targets.count < kArcCapacity)
                targets.entry[targets.count++] = table.count + appended;
        }
    }
    return appended;
}

int cutCirclesExactly(ArcTable& table, int storedIndex, int appended, const CirclePair& p,
                      Trace& trace) {
    if (p.crosses) {
        traceMarker(trace, storedIndex, "circles");
        // The visible arc runs round the side facing away from the current
        // centre: from one crossing, phi - beta, up through phi to the other.
        double st = withinOneTurn(((p.phi - p.beta - p.t2) * 180) / kPi);
        const double en = withinOneTurn(((p.phi + p.beta - p.t2) * 180) / kPi);
        if (st > en) st = st - 360;
        return clipToVisible(table, storedIndex, st, en, appended, trace);
    }
    // No crossing: the stored circle lies inside the current one (the chord
    // would lie beyond the current centre's side) or around it.
    if (p.a > 0 || (p.d == 0 && p.Dr0 < p.CR)) {
        table.hidden[storedIndex] = true;
        traceMarker(trace, storedIndex, "inside");
    } else {
        traceMarker(trace, storedIndex, "whole");
    }
    return appended;
}

int cutConicExactly(ArcTable& table, int storedIndex, int appended, const ExactVisibility& x,
                    Trace& trace) {
    HiddenArcs hidden;
    findHiddenArcs(x.conic, x.breaks, hidden);
    if (hidden.all) {
        table.hidden[storedIndex] = true;
        traceMarker(trace, storedIndex, "inside");
        return appended;
    }
    if (hidden.count == 0) {
        traceMarker(trace, storedIndex, "whole");
        return appended;
    }
    std::sort(hidden.arcs, hidden.arcs + hidden.count,
              [](const HiddenArc& l, const HiddenArc& r) { return l.start < r.start; });
    char kind[24];
    std::snprintf(kind, sizeof kind, "conic(%d)", hidden.count);
    traceMarker(trace, storedIndex, kind);
    Targets targets;
    targets.entry[targets.count++] = storedIndex;
    for (int k = 0; k < hidden.count; ++k) {
        appended = clipOutside(table, targets, hidden.arcs[k], appended, trace);
    }
    return appended;
}

}  // namespace

DrawnSet drawnByEntry(const ArcTable& table, int i) {
    if (table.isClosed(i)) return DrawnSet::wholeCurve();
    DrawnSet set;
    set.add(table.entry[i].start, table.entry[i].end);
    return set;
}

bool cutCheckApplies(const Curve& current, const Curve& stored, const DrawnSet& before,
                     bool storedHidden) {
    if (storedHidden || !isFinite(current) || !isFinite(stored)) return false;
    if (!before.whole &&
        !(std::isfinite(before.arcs[0].start) && std::isfinite(before.arcs[0].end)))
        return false;
    if (!(current.radius > 0 && stored.radius > 0)) return false;
    if (!isTwoCircles(current, stored) && !(current.flatness > 0 && stored.flatness > 0)) {
        return false;
    }
    return !isSameCurve(current, stored);
}

bool plannedOutcomeIsPlainlyWrong(const Curve& current, const Curve& stored, const DrawnSet& before,
                                  const DrawnSet& after, CutOutcome planned) {
    ExactVisibility exact;
    exactVisibility(current, stored, exact);
    const bool cut = planned == CutOutcome::Cut || planned == CutOutcome::RescaledCut;
    if (cut && !exact.cross()) return true;
    const double delta = tolerance(current, stored, planned == CutOutcome::RescaledCut);
    return wrongness(exact, before, after, delta) > delta;
}

int cutAtExactCrossings(ArcTable& table, int storedIndex, int appended, const Curve& current,
                        const Curve& stored, Trace& trace) {
    ExactVisibility exact;
    exactVisibility(current, stored, exact);
    if (exact.circles) return cutCirclesExactly(table, storedIndex, appended, exact.circle, trace);
    return cutConicExactly(table, storedIndex, appended, exact, trace);
}

}  // namespace discveil
