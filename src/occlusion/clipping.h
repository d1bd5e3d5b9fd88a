// Clipping of one stored arc to its visible interval.
#pragma once

#include "occlusion/curve_pass.h"

namespace discveil {

// Keeps the part of stored entry i that lies in the visible interval
// (start, end), degrees: narrows the entry, narrows it and appends a piece
// to the pass, or removes it. Returns whether a piece was appended.
bool clipToVisible(CurvePass& pass, int i, double start, double end);

}  // namespace discveil
