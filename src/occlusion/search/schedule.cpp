#include "occlusion/search/schedule.h"

#include <cmath>

#include "occlusion/angles.h"

namespace discveil {
namespace search {
namespace {

// Truncates a sample count toward zero. A NaN or negative ratio gives 0;
// a ratio above the follower's count is possible only with negative radii
// and is held at that count, so the scan stays bounded on any input.
int sampleCount(double ratio, int most) {
    if (!(ratio >= 0)) return 0;
    if (ratio >= most) return most;
    return static_cast<int>(ratio);
}

}  // namespace

Counts countsFor(double currentRadius, double storedRadius, int lead, int follow) {
    if (storedRadius > currentRadius) {
        return {sampleCount((follow * currentRadius) / storedRadius, follow), lead};
    }
    return {lead, sampleCount((follow * storedRadius) / currentRadius, follow)};
}

// When both radii are NaN, which NaN an addition passes on depends on which
// operand the machine instruction has first, and the compiler may swap the
// operands of an addition. The sum is pinned to the left operand's NaN, as
// the plain left-to-right evaluation gives it on SSE2; with at most one NaN
// there is no choice to pin.
double initialDistance(double currentRadius, double storedRadius) {
    if (std::isnan(currentRadius)) return 2 * (currentRadius + currentRadius);
    return 2 * (currentRadius + storedRadius);
}

void traceStage(Trace& trace, int stage, double currentStep, double storedStep, double best) {
    trace.print(TraceLine::RefinementStage,
                "# j(%d) deg_a1(%.4f) deg_a2(%.4f)  div1(%d) div2(%d)  len21(%.8f)\n", stage,
                currentStep, storedStep, kGrid, kGrid, best);
}

Crossings assemble(const Pair& first, const Pair& second, const Pair& third, Trace& trace) {
    Crossings result;
    const Pair* passes[3] = {&first, &second, &third};
    for (int k = 0; k < 3; ++k) {
        result.entry[k] = {passes[k]->a, passes[k]->b, passes[k]->d};
        if (passes[k]->d < kCrossingDistance) ++result.validCount;
    }
    result.firstValid = result.entry[0].distance < kCrossingDistance;
    traceCandidates(trace, result);
    return result;
}

}  // namespace search

void traceCandidates(Trace& trace, const Crossings& c) {
    trace.print(TraceLine::SearchCandidates,
                "# 1-3 len1min(%.7f) bp1(%.1f) bbp1(%.1f) \n"
                "# 1-3 len2min(%.7f) bp2(%.1f) bbp2(%.1f) \n"
                "# 1-3 len3min(%.7f) bp3(%.1f) bbp3(%.1f)  yuko123ka(%d) \n",
                c.entry[0].distance, radiansToDegrees(c.entry[0].onCurrent),
                radiansToDegrees(c.entry[0].onStored), c.entry[1].distance,
                radiansToDegrees(c.entry[1].onCurrent), radiansToDegrees(c.entry[1].onStored),
                c.entry[2].distance, radiansToDegrees(c.entry[2].onCurrent),
                radiansToDegrees(c.entry[2].onStored), c.validCount);
}

bool findCrossings(const Curve& current, const Curve& stored, SearchEvaluation evaluation,
                   Trace& trace, Crossings& result) {
    return evaluation == SearchEvaluation::Fast
               ? search::findCrossingsFast(current, stored, trace, result)
               : search::findCrossingsPlain(current, stored, trace, result);
}

}  // namespace discveil
