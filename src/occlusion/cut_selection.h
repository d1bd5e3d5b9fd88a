// Choice of the cut on a stored arc from the crossings the search found.
#pragma once

#include "occlusion/arc_table.h"
#include "occlusion/cross_search.h"
#include "records/text_sink.h"

namespace discveil {

// What cut selection needs beyond the candidates.
struct CutContext {
    ArcTable& table;
    int aaa;    // the stored arc
    double JK;  // tilt of the current circle, degrees
    int isTest;
    Sinks& sinks;
};

// What became of a crossed stored arc.
enum class CutOutcome {
    NoCut,
    Cut,          // clipped at the crossings the search or the circles' closed form gave
    RescaledCut,  // clipped at the crossings of the search run again at another scale
    Hidden,       // the whole stored curve hidden
};

// True when selectCut would cut with these candidates: at least two valid
// entries, two of them apart.
bool makesCut(const CrossCandidates& candidates);

// Picks the two crossings, forms the visible interval of the stored arc and
// clips it. `f0` is updated with the clipping result when a cut is made.
CutOutcome selectCut(const CrossCandidates& candidates, CutContext& context, int& f0);

}  // namespace discveil
