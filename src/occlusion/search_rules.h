// The rules both evaluations of the intersection search share: sample
// counts, the three refinement passes, the result and the stage trace line.
#pragma once

#include "occlusion/crossings.h"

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

// The two evaluations.
bool findCrossingsPlain(const Curve& current, const Curve& stored, Trace& trace, Crossings& result);
bool findCrossingsFast(const Curve& current, const Curve& stored, Trace& trace, Crossings& result);

}  // namespace discveil::search
