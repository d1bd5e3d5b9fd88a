#include "occlusion/retry.h"

#include <algorithm>
#include <cmath>

#include "occlusion/angles.h"

namespace discveil {
namespace {

// Two circles: their crossings follow from the centre distance alone. No
// cut where the closed form gives no two crossings or cut selection makes
// no cut of them.
CutResult cutCircles(ArcTable& table, int stored, const Curve& current, const Curve& storedCurve,
                     double dx, double dy, double d, int appended, Trace& trace) {
    const double CR = current.radius;
    const double Dr0 = storedCurve.radius;
    const CutResult none{false, appended};
    if (!(d > 0 && CR > 0 && Dr0 > 0)) return none;
    const double a = (d * d + CR * CR - Dr0 * Dr0) / (2 * d);
    const double h2 = CR * CR - a * a;
    if (!(h2 > 0 && std::isfinite(h2))) return none;
    const double h = std::sqrt(h2);
    const double phi = std::atan2(dy, dx);
    const double alpha = std::atan2(h, a);
    const double beta = std::atan2(h, a - d);
    const double t1 = degreesToRadians(current.tilt);
    const double t2 = degreesToRadians(storedCurve.tilt);

    Crossings crossings;
    crossings.entry[0] = {phi + alpha - t1, phi + beta - t2, 0};
    crossings.entry[1] = {phi - alpha - t1, phi - beta - t2, 0};
    crossings.entry[2] = {crossings.entry[0].onCurrent, crossings.entry[0].onStored, 1};
    crossings.firstValid = true;
    crossings.validCount = 2;
    if (!makesCut(crossings)) return none;

    trace.print(TraceLine::RetryMarker, "# retry aaa(%d) circles\n", stored);
    traceCandidates(trace, crossings);
    return selectCut(crossings, table, stored, appended, trace);
}

// A smaller circle inside the current one that touches it at most.
bool hideTouchingInside(ArcTable& table, int stored, const Curve& current, const Curve& storedCurve,
                        double d, Trace& trace) {
    const double CR = current.radius;
    const double Dr0 = storedCurve.radius;
    if (!(!table.hidden[stored] && 0 <= Dr0 && Dr0 < CR && d + Dr0 <= CR)) return false;
    table.hidden[stored] = true;
    trace.print(TraceLine::RetryMarker, "# retry aaa(%d) inside\n", stored);
    return true;
}

// A pair with an ellipse: cut at the exact crossings, where the check of
// cuts would judge the pair too (finite curves of positive size, not the
// same curve).
RetryResult cutConic(ArcTable& table, int stored, const Curve& current, const Curve& storedCurve,
                     int appended, const ExactCrossings* crossings, Trace& trace) {
    if (!cutCheckApplies(current, storedCurve, drawnByEntry(table, stored), table.hidden[stored]))
        return {CutOutcome::NoCut, appended};
    ExactCrossings found;
    if (!crossings) {
        found = findExactCrossings(current, storedCurve);
        crossings = &found;
    }
    const ExactCut cut =
        cutConicAtExactCrossings(table, stored, appended, current, storedCurve, *crossings, trace);
    return {cut.outcome, cut.appended};
}

}  // namespace

RetryResult retryMissedCrossing(ArcTable& table, int stored, const Curve& current,
                                const Curve& storedCurve, int appended,
                                const ExactCrossings* crossings, Trace& trace) {
    const double dx = storedCurve.x - current.x;
    const double dy = storedCurve.y - current.y;
    if (current.flatness == 1 && storedCurve.flatness == 1) {
        const double d = std::sqrt(dx * dx + dy * dy);
        const CutResult circles =
            cutCircles(table, stored, current, storedCurve, dx, dy, d, appended, trace);
        if (circles.cut) return {CutOutcome::Cut, circles.appended};
        if (hideTouchingInside(table, stored, current, storedCurve, d, trace)) {
            return {CutOutcome::Hidden, appended};
        }
        return {CutOutcome::NoCut, appended};
    }
    return cutConic(table, stored, current, storedCurve, appended, crossings, trace);
}

}  // namespace discveil
