#include "occlusion/retry.h"

#include <algorithm>
#include <cmath>

#include "occlusion/angles.h"
#include "occlusion/check/pair_geometry.h"

namespace discveil {
namespace {

// The scale at which the search sees crossings: the larger radius becomes 10.
constexpr double kSearchScale = 10;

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

// A pair with an ellipse: the same search, on the pair scaled so that the
// larger radius is 10. Its trace lines are held back until the cut is certain.
bool searchAtScale(CurvePass& pass, int storedIndex, const Curve& storedCurve, double dx, double dy,
                   SearchEvaluation evaluation) {
    const Curve& current = pass.current();
    const double larger = std::max(current.radius, storedCurve.radius);
    if (!(current.radius > 0 && storedCurve.radius > 0 && std::isfinite(larger) &&
          std::isfinite(dx) && std::isfinite(dy))) {
        return false;
    }
    const double k = kSearchScale / larger;
    Curve scaledCurrent = current;
    scaledCurrent.x = 0;
    scaledCurrent.y = 0;
    scaledCurrent.radius = current.radius * k;
    Curve scaledStored = storedCurve;
    scaledStored.x = dx * k;
    scaledStored.y = dy * k;
    scaledStored.radius = storedCurve.radius * k;

    HeldTrace held(pass.trace());
    Crossings crossings;
    if (!findCrossings(scaledCurrent, scaledStored, evaluation, held.trace(), crossings) ||
        !makesCut(crossings)) {
        return false;
    }
    pass.trace().print(TraceLine::RetryMarker, "# retry aaa(%d) scale(%.12f)\n", storedIndex, k);
    held.releaseInto(pass.trace());
    return selectCut(pass, crossings, storedIndex);
}

}  // namespace

CutOutcome retryMissedCrossing(CurvePass& pass, int storedIndex, const Curve& storedCurve,
                               SearchEvaluation evaluation) {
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
    if (searchAtScale(pass, storedIndex, storedCurve, dx, dy, evaluation)) {
        return CutOutcome::RescaledCut;
    }
    return CutOutcome::NoCut;
}

}  // namespace discveil
