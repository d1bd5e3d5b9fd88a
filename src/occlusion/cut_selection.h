// Choice of the cut on a stored arc from the crossings the search found.
#pragma once

#include "occlusion/curve_pass.h"
#include "occlusion/search/crossings.h"

namespace discveil {

// What became of a crossed stored arc.
enum class CutOutcome {
    NoCut,
    Cut,       // clipped at the crossings the search or the circles' closed form gave
    ExactCut,  // clipped at the exact crossings of a pair with an ellipse
    Hidden,    // the whole stored curve hidden
};

// True when selectCut cuts with these crossings: at least two valid
// entries, two of them apart.
bool makesCut(const Crossings& crossings);

// Picks the two crossings, forms the visible interval of stored entry
// `storedIndex` and clips the entry to it. Returns whether it cut.
bool selectCut(CurvePass& pass, const Crossings& crossings, int storedIndex);

// The hidden side of a cut on the stored curve. The cut's two angles,
// ordered upwards and each plus the stored curve's tilt, are `from` <= `to`:
// the directions, seen from the stored centre, of the two ends of the arc
// the pair names (exactly for a circle, nearly for an ellipse). The arc is
// hidden, and the pair must be exchanged to name the other arc, when
//   1. the direction towards the current centre falls into it (the arc faces
//      the current curve and lies under it);
//   2. the opposite direction equals both ends. As from <= to, this holds
//      only when from, to and the direction are all equal: rounding has
//      made two different angles the same direction, and the exchange keeps
//      the nearly whole turn through parameter angle 0 instead of a sliver;
//   3. the opposite direction lies below an arc of some length: the tilt has
//      lifted both ends above 360 while the direction towards the current
//      centre lies below them.
// All comparisons take the values as they stand, none reduced by turns.
bool storedArcIsHidden(double from, double to, double towardsCurrent, double towardsStored);

}  // namespace discveil
