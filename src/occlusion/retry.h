// Second attempt at a crossed pair that the numeric search could not cut.
//
// The search works with absolute distances, so at large drawing scales, and
// for shallow crossings, it misses crossings that are there. When the search
// makes no cut, two circles are cut at their crossings in closed form, a
// smaller circle touching the current one from inside is hidden, and a pair
// with an ellipse is searched again at a scale where the search sees it.
#pragma once

#include "occlusion/curve_pass.h"
#include "occlusion/cut_selection.h"
#include "occlusion/search/crossings.h"

namespace discveil {

// Retries stored entry `storedIndex`, whose curve is `storedCurve`, under
// the pass's current curve: no cut, a cut, a cut by the rescaled search, or
// hidden.
CutOutcome retryMissedCrossing(CurvePass& pass, int storedIndex, const Curve& storedCurve,
                               SearchEvaluation evaluation);

}  // namespace discveil
