#include "occlusion/cut_selection.h"

#include <cmath>
#include <utility>

#include "occlusion/angles.h"
#include "occlusion/clipping.h"

namespace discveil {
namespace {

constexpr int kNone = -1;

// The entry with the smallest distance, the lowest-numbered among equals;
// kNone when no valid entry qualifies.
int leadEntry(const Crossings& c) {
    const double d1 = c.entry[0].distance;
    const double d2 = c.entry[1].distance;
    const double d3 = c.entry[2].distance;
    if (c.firstValid && d2 >= d1 && d3 >= d1) return 0;
    if (d2 < kCrossingDistance && d1 >= d2 && d3 >= d2) return 1;
    if (d1 >= d3 && d2 >= d3 && d3 < kCrossingDistance) return 2;
    return kNone;
}

// How far apart two entries lie, in radians on both curves together.
double separation(const Crossings& c, int k, int m) {
    return std::fabs(c.entry[k].onCurrent - c.entry[m].onCurrent) +
           std::fabs(c.entry[k].onStored - c.entry[m].onStored);
}

// The first other valid entry that lies apart from the lead; kNone when
// the valid entries all describe the lead's crossing.
int partnerEntry(const Crossings& c, int lead) {
    static const int kOthers[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (int q : kOthers[lead]) {
        if (separation(c, lead, q) > kCrossingDistance && c.valid(q)) return q;
    }
    return kNone;
}

// The cut as cut selection turns it: on the current curve (shown in the
// trace only; the current curve is never cut in its own pass) and on the
// stored curve, whose pair becomes the visible interval; and the directions
// between the two centres in the drawing's frame, degrees.
struct CutAngles {
    double onCurrent[2];
    double onStored[2];
    double towardsStored;   // from the current centre to the stored one
    double towardsCurrent;  // from the stored centre to the current one
};

void traceAngles(Trace& trace, const CutAngles& x, double currentTilt, double storedTilt) {
    if (trace.silent()) return;
    trace.print(TraceLine::CutAnglesWorkFile,
                "# in sek1[0]=%.1f JK(%.1f) sek1[1]=%.1f   j12(%.1f)\n"
                "# ar sek2[0]=%.1f JK(%.1f) sek2[1]=%.1f   j21(%.1f)\n",
                x.onCurrent[0], currentTilt, x.onCurrent[1], x.towardsStored, x.onStored[0],
                storedTilt, x.onStored[1], x.towardsCurrent);
    trace.print(TraceLine::CutAnglesConsole,
                "# ar sek2[0]=%.1f JK(%.1f) sek2[1]=%.1f   j21(%.1f)\n", x.onStored[0], storedTilt,
                x.onStored[1], x.towardsCurrent);
}

void traceResult(Trace& trace, const CutAngles& x, double currentTilt, const CurvePass& pass,
                 int storedIndex) {
    if (trace.silent()) return;
    const double storedTilt = pass.table().entry(storedIndex).tilt;
    // The piece appended last in this pass; the current curve before any.
    const Curve last = pass.table().entry(pass.lastPieceIndex());
    trace.print(TraceLine::CutResultWorkFile,
                "# in sek1[0]=%.1f JK(%.1f) sek1[1]=%.1f   j12(%.1f)\n"
                "# ar sek2[0]=%.1f JK(%.1f) sek2[1]=%.1f   j21(%.1f)\n"
                "# f0(%d) aaa(%d) SK0[iCA+f0](%.1f) EK0[iCA+f0](%.1f)\n",
                x.onCurrent[0], currentTilt, x.onCurrent[1], x.towardsStored, x.onStored[0],
                storedTilt, x.onStored[1], x.towardsCurrent, pass.appended(), storedIndex,
                last.start, last.end);
    trace.print(TraceLine::CutResultConsole,
                "# ar sek2[0]=%.1f JK(%.1f) sek2[1]=%.1f   j21(%.1f)   aaa(%d)\n", x.onStored[0],
                storedTilt, x.onStored[1], x.towardsCurrent, storedIndex);
}

void orderUpwards(double* pair) {
    if (pair[0] > pair[1]) std::swap(pair[0], pair[1]);
}

// The arc between the directions from <= to faces the other curve: the
// direction towards the other centre falls into it.
bool facesOtherCurve(double from, double to, double towardsOther) {
    return from <= towardsOther && towardsOther <= to;
}

// The cut from lead entry p and partner entry q, in degrees, and the
// directions between the centres.
CutAngles anglesOf(const Crossings& c, int p, int q, const Curve& current, const Curve& stored) {
    CutAngles x;
    x.onCurrent[0] = radiansToDegrees(c.entry[p].onCurrent);
    x.onCurrent[1] = radiansToDegrees(c.entry[q].onCurrent);
    x.onStored[0] = radiansToDegrees(c.entry[p].onStored);
    x.onStored[1] = radiansToDegrees(c.entry[q].onStored);
    x.towardsCurrent = (std::atan2(current.y - stored.y, current.x - stored.x) * 180) / kPi;
    x.towardsStored = x.towardsCurrent + 180;
    return x;
}

// Every angle into 0 to 360, in this order, then each pair upwards.
void withinOneTurnAndUpwards(CutAngles& x) {
    x.onCurrent[0] = withinOneTurn(x.onCurrent[0]);
    x.onCurrent[1] = withinOneTurn(x.onCurrent[1]);
    x.towardsStored = withinOneTurn(x.towardsStored);
    x.onStored[0] = withinOneTurn(x.onStored[0]);
    x.onStored[1] = withinOneTurn(x.onStored[1]);
    x.towardsCurrent = withinOneTurn(x.towardsCurrent);
    orderUpwards(x.onCurrent);
    orderUpwards(x.onStored);
}

// Each pair names the arc of its curve from the smaller angle up to the
// larger; where that arc lies under the other curve, the pair is exchanged
// to name the other arc, through parameter angle 0. The current curve's
// pair takes the first test alone (it is shown in the trace only: the
// current curve is never cut in its own pass).
void orient(CutAngles& x, double currentTilt, double storedTilt) {
    if (facesOtherCurve(x.onCurrent[0] + currentTilt, currentTilt + x.onCurrent[1],
                        x.towardsStored)) {
        std::swap(x.onCurrent[0], x.onCurrent[1]);
    }
    if (storedArcIsHidden(storedTilt + x.onStored[0], storedTilt + x.onStored[1], x.towardsCurrent,
                          x.towardsStored)) {
        std::swap(x.onStored[0], x.onStored[1]);
    }
}

}  // namespace

bool storedArcIsHidden(double from, double to, double towardsCurrent, double towardsStored) {
    return facesOtherCurve(from, to, towardsCurrent) ||
           (towardsStored <= from && to <= towardsStored) || (towardsStored < from && from < to);
}

bool makesCut(const Crossings& c) {
    if (c.validCount <= 1) return false;
    const int p = leadEntry(c);
    return p != kNone && partnerEntry(c, p) != kNone;
}

bool selectCut(CurvePass& pass, const Crossings& c, int storedIndex) {
    if (c.validCount <= 1) return false;
    const int p = leadEntry(c);
    if (p == kNone) return false;
    const int q = partnerEntry(c, p);
    if (q == kNone) return false;

    Trace& trace = pass.trace();
    const Curve& current = pass.current();
    const Curve stored = pass.table().entry(storedIndex);
    const double currentTilt = current.tilt;
    const double storedTilt = stored.tilt;
    CutAngles x = anglesOf(c, p, q, current, stored);
    traceAngles(trace, x, currentTilt, storedTilt);
    withinOneTurnAndUpwards(x);
    orient(x, currentTilt, storedTilt);
    traceAngles(trace, x, currentTilt, storedTilt);

    toIncreasingInterval(x.onCurrent);
    toIncreasingInterval(x.onStored);
    clipToVisible(pass, storedIndex, x.onStored[0], x.onStored[1]);
    traceResult(trace, x, currentTilt, pass, storedIndex);
    return true;
}

}  // namespace discveil
