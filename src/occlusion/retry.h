// Second attempt at a crossed pair that the numeric search could not cut.
//
// The search works with absolute distances, so at large drawing scales, and
// for shallow crossings, it misses crossings that are there. When the plain
// path makes no cut, two circles are cut at their analytic crossings, a
// smaller circle touching the current one from inside is hidden, and a pair
// with an ellipse is searched again at a scale where the search sees it.
#pragma once

#include "occlusion/cut_selection.h"
#include "records/run_state.h"

namespace discveil {

// Runs the retry for stored arc aaa of a pass whose current circle is entry
// n = table.iCA, writing its trace lines into `sinks`. Updates f0 when it
// cuts. Returns what it did: no cut, a cut, a cut by the rescaled search, or
// the stored curve hidden.
CutOutcome retryMissedCrossing(Run& run, int aaa, int& f0, Sinks& sinks);

}  // namespace discveil
