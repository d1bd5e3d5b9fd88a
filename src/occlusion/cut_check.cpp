#include "occlusion/cut_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "occlusion/angles.h"
#include "occlusion/clipping.h"
#include "occlusion/overlap_class.h"
#include "text/invariant.h"

namespace discveil {
namespace {

constexpr double kTwoPi = 2 * kPi;

// Every end a valid search entry gives lies within this distance of the
// current outline (for pairs of size 1 and above; below, the same share of
// the size); the tolerance never faults the search for it.
constexpr double kSearchPrecision = 1e-5;
// Rounding of the coordinates, per drawing unit of coordinate and radius.
constexpr double kCoordinateRounding = 1e-12;

// Roots closer than this are one root.
constexpr double kRootMerge = 1e-13;
// A wrong piece of a conic pair is sampled at least every quarter degree.
constexpr double kSampleStep = (0.25 * kPi) / 180;

// A conic has at most four roots, two circles four breaks.
constexpr int kMaxRoots = kMaxConicRoots;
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
    // The largest distance on [u, v], or the first sample found beyond
    // `enough`. Between breaks the distance from the current centre is
    // monotone, so for circles the ends bound it.
    double largestDistanceUpTo(double u, double v, double enough) const {
        if (circles) return std::max(distance(u), distance(v));
        const int samples = std::max(2, static_cast<int>(std::ceil((v - u) / kSampleStep)));
        double largest = 0;
        for (int k = 0; k <= samples; ++k) {
            largest = std::max(largest, distance(u + ((v - u) * k) / samples));
            if (largest > enough) break;
        }
        return largest;
    }
    int conicCrossings = 0;  // roots at which F changes sign
    // Whether the two curves cross, where that is known in closed form.
    bool cross() const {
        if (circles) return circle.crosses;
        return !conic.sameShape || conicCrossings > 0;
    }
};

void exactVisibility(const Curve& current, const Curve& stored, const ExactCrossings& crossings,
                     ExactVisibility& x) {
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
    for (int k = 0; k < crossings.conic.count; ++k) {
        x.breaks.add(crossings.conic.at[k]);
        if (!crossings.conic.touching[k]) ++x.conicCrossings;
    }
    x.breaks.sortAndMerge(kRootMerge);
    x.perRadian = largerSemiAxis(stored);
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

// The tolerance of the judgement, drawing units: the search's precision
// for the pair's size, and the rounding of its coordinates.
double tolerance(const Curve& current, const Curve& stored) {
    const double largestCoordinate = std::max(std::max(std::fabs(current.x), std::fabs(current.y)),
                                              std::max(std::fabs(stored.x), std::fabs(stored.y)));
    const double rounding = kCoordinateRounding *
                            (largestCoordinate + largerSemiAxis(current) + largerSemiAxis(stored));
    const double size = pairSize(current, stored);
    const double precision = size < 1 ? kSearchPrecision * size : kSearchPrecision;
    return precision + rounding;
}

// How wrong `after` is as what stays drawn of `before`: the largest
// distance from the current outline of a joined wrong piece longer than
// delta, or the length of a joined piece drawn again that was not drawn
// before; 0 when there is none. Only whether it exceeds delta matters, so
// the measure stops at the first piece or sample beyond delta.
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
        if (runKind == Piece::ShownAgain) return arcLength;
        for (int j = 0; j < length; ++j) {
            const int k = (runStart + j) % n;
            const double largest = x.largestDistanceUpTo(startOf(k), endOf(k), delta);
            if (largest > delta) return largest;
            worst = std::max(worst, largest);
        }
    }
    return worst;
}

// ---------------------------------------------------------------- replacement

// Who cuts at the exact crossings: the check, replacing a plainly wrong
// outcome, or the retry, where the search made no cut.
enum class ExactCutBy { Check, Retry };

// The marker line of an outcome at the exact crossings.
void traceMarker(Trace& trace, int storedIndex, ExactCutBy by, const char* kind) {
    trace.print(TraceLine::RetryMarker, "# retry aaa(%d) %s%s\n", storedIndex,
                by == ExactCutBy::Check ? "check " : "", kind);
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
        DISCVEIL_INVARIANT(hidden.count < kMaxRoots);  // a run starts after a root
        if (hidden.count < kMaxRoots) hidden.arcs[hidden.count++] = {startOf(k), end - startOf(k)};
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
        traceMarker(trace, storedIndex, ExactCutBy::Check, "circles");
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
        traceMarker(trace, storedIndex, ExactCutBy::Check, "inside");
    } else {
        traceMarker(trace, storedIndex, ExactCutBy::Check, "whole");
    }
    return appended;
}

// Clips the stored arc to the outside of the current curve at the conic's
// roots, or hides it. The check marks a curve it leaves whole; the retry
// leaves it without a line, as no outcome.
ExactCut cutConicExactly(ArcTable& table, int storedIndex, int appended, const ExactVisibility& x,
                         ExactCutBy by, Trace& trace) {
    HiddenArcs hidden;
    findHiddenArcs(x.conic, x.breaks, hidden);
    if (hidden.all) {
        table.hidden[storedIndex] = true;
        traceMarker(trace, storedIndex, by, "inside");
        return {CutOutcome::Hidden, appended};
    }
    if (hidden.count == 0) {
        if (by == ExactCutBy::Check) traceMarker(trace, storedIndex, by, "whole");
        return {CutOutcome::NoCut, appended};
    }
    // At most four arcs: in order of their starts.
    for (int i = 1; i < hidden.count; ++i) {
        for (int j = i; j > 0 && hidden.arcs[j].start < hidden.arcs[j - 1].start; --j) {
            std::swap(hidden.arcs[j], hidden.arcs[j - 1]);
        }
    }
    char kind[24];
    std::snprintf(kind, sizeof kind, "conic(%d)", hidden.count);
    traceMarker(trace, storedIndex, by, kind);
    Targets targets;
    targets.entry[targets.count++] = storedIndex;
    for (int k = 0; k < hidden.count; ++k) {
        appended = clipOutside(table, targets, hidden.arcs[k], appended, trace);
    }
    return {CutOutcome::ExactCut, appended};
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

ExactCrossings findExactCrossings(const Curve& current, const Curve& stored) {
    ExactCrossings found;
    found.circles = isTwoCircles(current, stored);
    if (!found.circles) found.conic = findConicCrossings(conicAlong(current, stored));
    return found;
}

bool plannedOutcomeIsPlainlyWrong(const Curve& current, const Curve& stored,
                                  const ExactCrossings& crossings, const DrawnSet& before,
                                  const DrawnSet& after, CutOutcome planned) {
    // Cut at the exact crossings already: what the replacement would make.
    if (planned == CutOutcome::ExactCut) return false;
    ExactVisibility exact;
    exactVisibility(current, stored, crossings, exact);
    if (planned == CutOutcome::Cut && !exact.cross()) return true;
    const double delta = tolerance(current, stored);
    return wrongness(exact, before, after, delta) > delta;
}

int cutAtExactCrossings(ArcTable& table, int storedIndex, int appended, const Curve& current,
                        const Curve& stored, const ExactCrossings& crossings, Trace& trace) {
    ExactVisibility exact;
    exactVisibility(current, stored, crossings, exact);
    if (exact.circles) return cutCirclesExactly(table, storedIndex, appended, exact.circle, trace);
    return cutConicExactly(table, storedIndex, appended, exact, ExactCutBy::Check, trace).appended;
}

ExactCut cutConicAtExactCrossings(ArcTable& table, int storedIndex, int appended,
                                  const Curve& current, const Curve& stored,
                                  const ExactCrossings& crossings, Trace& trace) {
    DISCVEIL_INVARIANT(!crossings.circles);
    if (crossings.circles) return {CutOutcome::NoCut, appended};
    ExactVisibility exact;
    exactVisibility(current, stored, crossings, exact);
    return cutConicExactly(table, storedIndex, appended, exact, ExactCutBy::Retry, trace);
}

}  // namespace discveil
