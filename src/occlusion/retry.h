// Second attempt at a crossed pair that the numeric search could not cut.
//
// The search works with absolute distances, so at large drawing scales, and
// for shallow crossings, it misses crossings that are there. When the search
// makes no cut, two circles are cut at their crossings in closed form, a
// smaller circle touching the current one from inside is hidden, and a pair
// with an ellipse is cut at the exact crossings of the current curve's
// conic along the stored one (or hidden, where it lies inside all round).
#pragma once

#include "occlusion/check/pair_geometry.h"
#include "occlusion/curve_pass.h"
#include "occlusion/cut_selection.h"
#include "occlusion/search/crossings.h"

namespace discveil {

// Retries stored entry `storedIndex`, whose curve is `storedCurve`, under
// the pass's current curve: no cut, a cut, a cut at the exact conic
// crossings, or hidden. `exact` is the pair's exact visibility where the
// caller found it already, else null.
CutOutcome retryMissedCrossing(CurvePass& pass, int storedIndex, const Curve& storedCurve,
                               const ExactVisibility* exact);

}  // namespace discveil
