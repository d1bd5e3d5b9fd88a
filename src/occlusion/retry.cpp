#include "occlusion/retry.h"

#include <algorithm>
#include <cmath>

#include "occlusion/angles.h"
#include "occlusion/check/checked_cut.h"
#include "occlusion/check/judgement.h"
#include "occlusion/check/pair_geometry.h"

namespace discveil {
namespace {

// Two circles: their crossings follow from the centre distance alone. No
// cut where the closed form gives no two crossings or cut selection makes
// no cut of them.
bool cutCircles(CurvePass& pass, int storedIndex, const Curve& storedCurve,
                const TwoCircles& circles) {
    const Curve& current = pass.current();
    if (!(circles.d > 0 && current.radius > 0 && storedCurve.radius > 0)) return false;
    if (!(circles.h2 > 0 && std::isfinite(circles.h2))) return false;
    const double alpha = circles.atFirst();
    const double beta = circles.atSecond();
    const double t1 = degreesToRadians(current.tilt);
    const double t2 = degreesToRadians(storedCurve.tilt);

    Crossings crossings;
    crossings.entry[0] = {circles.phi + alpha - t1, circles.phi + beta - t2, 0};
    crossings.entry[1] = {circles.phi - alpha - t1, circles.phi - beta - t2, 0};
    crossings.entry[2] = {crossings.entry[0].onCurrent, crossings.entry[0].onStored, 1};
    crossings.firstValid = true;
    crossings.validCount = 2;
    if (!makesCut(crossings)) return false;

    pass.trace().print(TraceLine::RetryMarker, "# retry aaa(%d) circles\n", storedIndex);
    traceCandidates(pass.trace(), crossings);
    return selectCut(pass, crossings, storedIndex);
}

// A smaller circle inside the current one that touches it at most.
bool hideTouchingInside(CurvePass& pass, int storedIndex, const Curve& storedCurve, double d) {
    ArcTable& table = pass.table();
    const double currentRadius = pass.current().radius;
    const double storedRadius = storedCurve.radius;
    if (!(!table.hidden[storedIndex] && 0 <= storedRadius && storedRadius < currentRadius &&
          d + storedRadius <= currentRadius)) {
        return false;
    }
    table.hidden[storedIndex] = true;
    pass.trace().print(TraceLine::RetryMarker, "# retry aaa(%d) inside\n", storedIndex);
    return true;
}

// A pair with an ellipse: cut at the exact crossings, where the check of
// cuts would judge the pair too (finite curves of positive size, not the
// same curve).
CutOutcome cutConic(CurvePass& pass, int storedIndex, const Curve& storedCurve,
                    const ExactVisibility* exact) {
    const ArcTable& table = pass.table();
    if (!cutCheckApplies(pass.current(), storedCurve, drawnByEntry(table, storedIndex),
                         table.hidden[storedIndex])) {
        return CutOutcome::NoCut;
    }
    if (exact) return cutConicAtExactCrossings(pass, storedIndex, *exact);
    ExactVisibility found;
    exactVisibility(pass.current(), storedCurve, found);
    return cutConicAtExactCrossings(pass, storedIndex, found);
}

}  // namespace

CutOutcome retryMissedCrossing(CurvePass& pass, int storedIndex, const Curve& storedCurve,
                               const ExactVisibility* exact) {
    const Curve& current = pass.current();
    const double dx = storedCurve.x - current.x;
    const double dy = storedCurve.y - current.y;
    if (isTwoCircles(current, storedCurve)) {
        const TwoCircles circles = twoCircles(dx, dy, current.radius, storedCurve.radius);
        if (cutCircles(pass, storedIndex, storedCurve, circles)) return CutOutcome::Cut;
        if (hideTouchingInside(pass, storedIndex, storedCurve, circles.d)) {
            return CutOutcome::Hidden;
        }
        return CutOutcome::NoCut;
    }
    return cutConic(pass, storedIndex, storedCurve, exact);
}

}  // namespace discveil
