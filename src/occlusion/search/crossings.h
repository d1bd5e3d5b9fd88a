// The intersection search: where the outline of the current curve crosses
// the outline of a stored one.
//
// A coarse scan samples both whole outlines (the stored arc's start and end
// play no part) and keeps the three closest point pairs; each is refined on
// a sequence of 20 x 20 grids with shrinking steps. The result reports the
// three refined pairs and how many came closer than the crossing distance.
#pragma once

#include "records/curve.h"
#include "text/trace.h"

namespace discveil {

// Two outline points closer than this count as one crossing.
inline constexpr double kCrossingDistance = 0.00001;

// A squared distance at or above this value belongs to a distance of at
// least kCrossingDistance (sqrt is correctly rounded, hence monotone).
inline constexpr double kCrossingSquareAbove = 1.0000001e-10;

// One refined pair: parameter angles in radians (not normalised) on the
// current and the stored curve, and the distance left between their points.
struct CrossingCandidate {
    double onCurrent = 0;
    double onStored = 0;
    double distance = 0;
};

// The three refined pairs, entries 1, 2 and 3 of the trace at [0], [1], [2].
struct Crossings {
    CrossingCandidate entry[3];
    bool firstValid = false;  // entry 1 closer than the crossing distance
    int validCount = 0;       // entries closer than the crossing distance

    bool valid(int k) const { return entry[k].distance < kCrossingDistance; }
};

// How the search is evaluated: the same bits either way. Plain evaluates
// every sample as the rules read; Fast leaves out what provably cannot
// change the result. Tests and benchmarks compare the two.
enum class SearchEvaluation { Fast, Plain };

// Searches the crossings of `current` and `stored`. Returns false when the
// coarse scan finds no candidate; otherwise fills `result`.
bool findCrossings(const Curve& current, const Curve& stored, SearchEvaluation evaluation,
                   Trace& trace, Crossings& result);

// The three "# 1-3" lines of a result.
void traceCandidates(Trace& trace, const Crossings& crossings);

}  // namespace discveil
