// Choice of the cut on a stored arc from the crossings the search found.
#pragma once

#include "occlusion/arc_table.h"
#include "occlusion/crossings.h"
#include "text/trace.h"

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

struct CutResult {
    bool cut;
    int appended;  // pieces appended in this pass so far
};

// Picks the two crossings, forms the visible interval of stored entry
// `stored` (the current curve is entry table.count) and clips the entry to
// it. `appended` is the number of pieces this pass has appended so far.
CutResult selectCut(const Crossings& crossings, ArcTable& table, int stored, int appended,
                    Trace& trace);

}  // namespace discveil
