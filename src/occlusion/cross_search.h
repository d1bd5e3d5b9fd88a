// Numeric search for the crossing points of two ellipse outlines.
#pragma once

#include "records/text_sink.h"

namespace discveil {

// A whole ellipse: centre, radius along its own x axis, flatness, tilt in degrees.
struct Outline {
    double x;
    double y;
    double R;
    double H;
    double T;
};

// Three refined angle pairs (radians, not normalised) with the distances
// that remain between the two outline points at each.
struct CrossCandidates {
    double bp1 = 0, bp2 = 0, bp3 = 0;     // angles on the current circle
    double bbp1 = 0, bbp2 = 0, bbp3 = 0;  // angles on the stored arc
    double len1min = 0, len2min = 0, len3min = 0;
    bool valid1 = false;  // len1min below 1e-5
    int yuko123ka = 0;    // entries whose distance is below 1e-5

    // Entry k = 1, 2, 3.
    double bp(int k) const { return k == 1 ? bp1 : k == 2 ? bp2 : bp3; }
    double bbp(int k) const { return k == 1 ? bbp1 : k == 2 ? bbp2 : bbp3; }
    double len(int k) const { return k == 1 ? len1min : k == 2 ? len2min : len3min; }
};

// The distance below which two outline points count as one crossing.
inline constexpr double kCrossingDistance = 0.00001;

// A squared distance at or above this value belongs to a distance of at least
// kCrossingDistance (sqrt is correctly rounded, hence monotone). The search
// compares squares against it before it takes a root.
inline constexpr double kCrossingSquareAbove = 1.0000001e-10;

// The three "# 1-3" trace lines of a candidates record.
void writeCandidateLines(const CrossCandidates& candidates, TextSink& fpw);

// Searches the crossings of `current` and `stored`. Writes its trace lines
// at `isTest` levels above 0 into `sinks`. Returns false when the coarse scan
// finds no candidate; otherwise fills `result`.
bool CrossSearch(const Outline& current, const Outline& stored, int isTest, Sinks& sinks,
                 CrossCandidates& result);

}  // namespace discveil
