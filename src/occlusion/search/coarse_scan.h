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
// scan does, every slot starting at (initial, 0, 0); and, where both counts
// are above 0, rows[k] and columns[k] with slot k's two points as sampleAt
// forms them.
void scanCoarseGrid(const TiltedOutline& current, const TiltedOutline& stored, const Counts& counts,
                    double initial, Pair* slots, Sampled* rows, Sampled* columns);

}  // namespace discveil::search
