// Clipping of one stored arc to its visible interval.
#pragma once

#include "occlusion/arc_table.h"
#include "text/trace.h"

namespace discveil {

// Keeps the part of entry i that lies in the visible interval (start, end),
// degrees: narrows the entry, narrows it and appends a piece at
// table.count + appended + 1 (the current curve is entry table.count), or
// removes it. `appended` is the number of pieces the pass has appended so
// far; returns it, plus 1 when a piece was appended.
int clipToVisible(ArcTable& table, int i, double start, double end, int appended, Trace& trace);

}  // namespace discveil
