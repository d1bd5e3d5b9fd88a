// The cut of a crossed stored arc, checked against the exact geometry.
//
// The steps, in order: plan the outcome (the search's crossings through cut
// selection and clipping, or where they make no cut the retry), carrying it
// out with its trace lines held back; judge what it leaves drawn of the
// stored curve (judgement.h); if that is right within the search's own
// precision, release the held lines and keep the outcome as it is; if it is
// plainly wrong, undo it and replace it by the cut at the exact crossings.
// The pair's exact visibility is found once, for the retry, the judgement
// and the replacement.
#pragma once

#include "occlusion/check/pair_geometry.h"
#include "occlusion/curve_pass.h"
#include "occlusion/cut_selection.h"
#include "occlusion/search/crossings.h"

namespace discveil {

// How the engine cuts. The program uses the defaults; tests turn the retry
// and the check of every cut off to compare with the search's own cuts, and
// pick the search's evaluation.
struct EngineChoices {
    bool retryMissedCrossings = true;
    bool checkCuts = true;
    SearchEvaluation search = SearchEvaluation::Fast;
};

// Search, cut selection and clipping of stored entry `storedIndex`, whose
// curve is `storedCurve`, crossed by the pass's current curve; checked
// unless the choices or the pair rule the check out.
void cutCrossedArc(CurvePass& pass, int storedIndex, const Curve& storedCurve,
                   const EngineChoices& choices);

// The replacement of a plainly wrong outcome: clips the stored entry at the
// exact crossings, hides it or leaves it whole, with its marker line
// ("check ...") and the clipping lines.
void cutAtExactCrossings(CurvePass& pass, int storedIndex, const ExactVisibility& exact);

// The retry's cut of a pair with an ellipse that the search left uncut, at
// the exact crossings: clipped (marker "conic(n)" and the clipping lines),
// hidden ("inside"), or no cut and no line where nothing of it is covered.
CutOutcome cutConicAtExactCrossings(CurvePass& pass, int storedIndex, const ExactVisibility& exact);

}  // namespace discveil
