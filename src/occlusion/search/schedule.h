// The schedule of the intersection search, shared by both evaluations:
// sample counts, the coarse scan, the three refinement passes with their
// stages, the result and the stage trace line. What differs between the two
// evaluations is only how a grid is visited (plain_visit.cpp,
// fast_visit.cpp); the schedule drives either visit the same way.
//
// A visit offers
//   void coarseScan(const Counts& counts, double initial, Pair* slots);
//       the three closest pairs of the coarse grid, in order of arrival;
//   void beginPass(int k, const Pair& slot, double initialBest);  // from slot k
//   const Pair& best() const;     the pass's best so far
//   void stage(double start1, double rad1, double start2, double rad2);
//       the grid of one refinement stage, rows start1 + k rad1 and columns
//       start2 + k rad2, each formed by repeated additions.
//
// Private to the search.
#pragma once

#include "occlusion/angles.h"
#include "occlusion/search/crossings.h"

namespace discveil::search {

// Samples a whole curve gets at most in the coarse scan and in the re-seeded
// refinement passes, and what the other curve gets at equal radii.
inline constexpr int kCoarseLead = 150;
inline constexpr int kCoarseFollow = 120;
inline constexpr int kReseedLead = 100;
inline constexpr int kReseedFollow = 80;
// Points per curve of a refinement stage's grid.
inline constexpr int kGrid = 20;

struct Counts {
    int current;
    int stored;
};

// The larger radius gets `lead` samples, the other its share of `follow`,
// truncated toward zero (equal radii: the current curve leads).
Counts countsFor(double currentRadius, double storedRadius, int lead, int follow);

// The distance every slot and every pass starts from: 2 * (sum of radii).
double initialDistance(double currentRadius, double storedRadius);

// One refinement pass.
struct PassRule {
    int stages;
    int windowSteps;  // the window starts this many old steps below the best angle
    int shrink;       // a stage's step is (step * shrink) / 20
    bool traced;      // writes its stage lines
};
inline constexpr PassRule kFirstPass{8, 1, 2, true};
inline constexpr PassRule kSecondPass{9, 2, 4, true};
inline constexpr PassRule kThirdPass{9, 2, 4, false};

// A pass may end at this stage when its best distance is still above kGiveUpDistance.
inline constexpr int kGiveUpStage = 4;
inline constexpr double kGiveUpDistance = 0.01;

// A coarse slot or a pass's best: distance and angle pair.
struct Pair {
    double d;
    double a;  // on the current curve, radians
    double b;  // on the stored curve
};

// "# j(..) deg_a1(..) ..." of a stage.
void traceStage(Trace& trace, int stage, double currentStep, double storedStep, double best);

// The result of the three passes, with its "# 1-3" lines.
Crossings assemble(const Pair& first, const Pair& second, const Pair& third, Trace& trace);

// One refinement pass from a coarse slot: each stage's window starts a
// number of old steps below the best angles, its steps shrink, and the pass
// gives up at kGiveUpStage while its best is still far.
template <class Visit>
Pair refinePass(Visit& visit, const Pair* slots, int k, double deg1, double deg2,
                const PassRule& rule, double initialBest, Trace& trace) {
    double rad1 = degreesToRadians(deg1);
    double rad2 = degreesToRadians(deg2);
    visit.beginPass(k, slots[k], initialBest);
    // Asked once per pass: most runs write no trace lines.
    const bool traced = rule.traced && trace.writes(TraceLine::RefinementStage);
    for (int stage = 0; stage < rule.stages; ++stage) {
        const Pair best = visit.best();
        const double start1 = rule.windowSteps == 1 ? best.a - rad1 : best.a - (rad1 + rad1);
        const double start2 = rule.windowSteps == 1 ? best.b - rad2 : best.b - (rad2 + rad2);
        deg1 = (deg1 * rule.shrink) / 20;
        deg2 = (deg2 * rule.shrink) / 20;
        rad1 = degreesToRadians(deg1);
        rad2 = degreesToRadians(deg2);
        if (traced) traceStage(trace, stage, deg1, deg2, best.d);
        if (stage == kGiveUpStage && best.d > kGiveUpDistance) break;
        visit.stage(start1, rad1, start2, rad2);
    }
    return visit.best();
}

// The whole search with one visit. False when the coarse scan finds no
// pair closer than the initial distance.
template <class Visit>
bool runSchedule(const Curve& current, const Curve& stored, Visit& visit, Trace& trace,
                 Crossings& result) {
    const double initial = initialDistance(current.radius, stored.radius);
    const Counts coarse = countsFor(current.radius, stored.radius, kCoarseLead, kCoarseFollow);
    Pair slots[3];
    visit.coarseScan(coarse, initial, slots);
    if (slots[0].d == initial) return false;
    trace.print(TraceLine::CoarseScanEnd, "# 1st scan end \n");

    const double coarseDeg1 = 360.0 / coarse.current;
    const double coarseDeg2 = 360.0 / coarse.stored;
    const Counts reseeded = countsFor(current.radius, stored.radius, kReseedLead, kReseedFollow);
    const double reseedDeg1 = 360.0 / reseeded.current;
    const double reseedDeg2 = 360.0 / reseeded.stored;
    const Pair p1 = refinePass(visit, slots, 0, coarseDeg1, coarseDeg2, kFirstPass, initial, trace);
    const Pair p2 =
        refinePass(visit, slots, 1, reseedDeg1, reseedDeg2, kSecondPass, initial, trace);
    const Pair p3 = refinePass(visit, slots, 2, reseedDeg1, reseedDeg2, kThirdPass, initial, trace);
    result = assemble(p1, p2, p3, trace);
    return true;
}

// The search with each visit.
bool findCrossingsPlain(const Curve& current, const Curve& stored, Trace& trace, Crossings& result);
bool findCrossingsFast(const Curve& current, const Curve& stored, Trace& trace, Crossings& result);

}  // namespace discveil::search
