#include "occlusion/check/judgement.h"

#include <algorithm>
#include <cmath>

#include "occlusion/check/pair_geometry.h"
#include "occlusion/overlap_class.h"

namespace discveil {
namespace {

// Every end a valid search entry gives lies within this distance of the
// current outline (for pairs of size 1 and above; below, the same share of
// the size); the tolerance never faults the search for it.
constexpr double kSearchPrecision = 1e-5;
// Rounding of the coordinates, per drawing unit of coordinate and semi-axis.
constexpr double kCoordinateRounding = 1e-12;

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

}  // namespace

DrawnSet drawnByEntry(const ArcTable& table, int i) {
    if (table.isClosed(i)) return DrawnSet::wholeCurve();
    DrawnSet set;
    set.add(table.start(i), table.end(i));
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

bool plannedOutcomeIsPlainlyWrong(const Curve& current, const Curve& stored,
                                  const ExactVisibility& exact, const DrawnSet& before,
                                  const DrawnSet& after, CutOutcome planned) {
    // Cut at the exact crossings already: what a replacement would make.
    if (planned == CutOutcome::ExactCut) return false;
    if (planned == CutOutcome::Cut && !exact.cross()) return true;
    const double delta = tolerance(current, stored);
    return wrongness(exact, before, after, delta) > delta;
}

}  // namespace discveil
