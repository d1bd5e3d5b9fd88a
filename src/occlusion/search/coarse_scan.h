// The coarse scan of the fast search: the three closest pairs of the whole
// coarse grid, as the plain scan keeps them, with the blocks of samples that
// provably cannot take a slot left out and their points never formed.
//
// Private to the search.
#pragma once

#include "occlusion/search/bounds.h"
#include "occlusion/search/schedule.h"

namespace discveil::search {

// Fills slots[0..2] with the three closest pairs of the grid of `counts`
// samples (rows on `current`, columns on `stored`), bit for bit as the plain
// scan does, every slot starting at (initial, 0, 0).
void scanCoarseGrid(const TiltedOutline& current, const TiltedOutline& stored, const Counts& counts,
                    double initial, Pair* slots);

}  // namespace discveil::search
