// The intersection search evaluated exactly as its rules read: every outline
// point formed afresh with its own rotation, every sample of the coarse grid
// and of every refinement stage visited. The test suite holds the engine's
// search to this evaluation bit for bit.
#pragma once

#include "occlusion/cross_search.h"

namespace discveil::reference {

// The three "# 1-3" trace lines of a candidates record.
void writeCandidateLines(const CrossCandidates& candidates, TextSink& fpw);

// Same interface and trace lines as discveil::CrossSearch.
bool CrossSearch(const Outline& current, const Outline& stored, int isTest, Sinks& sinks,
                 CrossCandidates& result);

}  // namespace discveil::reference
