// Clipping of one stored arc to its visible interval.
#pragma once

#include "occlusion/arc_table.h"
#include "records/settings.h"
#include "records/text_sink.h"

namespace discveil {

// Keeps the part of entry i that lies in the visible interval (start, end),
// in degrees. Narrows the entry, narrows it and appends a piece at
// iCA + f0 + 1, or removes it. Returns f0, plus 1 when a piece was appended.
int KSORT(ArcTable& table, double start, double end, int i, int f0, int isTest, Sinks& sinks);

}  // namespace discveil
