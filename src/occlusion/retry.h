// Second attempt at a crossed pair that the numeric search could not cut.
//
// The search works with absolute distances, so at large drawing scales, and
// for shallow crossings, it misses crossings that are there. When the search
// makes no cut, two circles are cut at their crossings in closed form, a
// smaller circle touching the current one from inside is hidden, and a pair
// with an ellipse is cut at the exact crossings of the current curve's
// conic along the stored one (or hidden, where it lies inside all round).
#pragma once

#include "occlusion/arc_table.h"
#include "occlusion/crossings.h"
#include "occlusion/cut_check.h"
#include "occlusion/cut_selection.h"
#include "text/trace.h"

namespace discveil {

struct RetryResult {
    CutOutcome outcome;  // no cut, a cut, a cut at the exact conic crossings, or hidden
    int appended;        // pieces appended in this pass so far
};

// Retries stored entry `stored`, whose curve is `storedCurve`, under
// `current` (entry table.count of the pass). `crossings` are the pair's
// exact crossings where the caller found them already, else null.
RetryResult retryMissedCrossing(ArcTable& table, int stored, const Curve& current,
                                const Curve& storedCurve, int appended,
                                const ExactCrossings* crossings, Trace& trace);

}  // namespace discveil
