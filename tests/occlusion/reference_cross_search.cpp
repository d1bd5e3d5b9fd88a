/*
 * Finds where two outlines come closest by sampling both over their parameter angles and measuring
 * point-to-point distances. A coarse grid over both whole curves leaves its three closest samples
 * in ordered slots, and each slot is then refined on its own through ever smaller 20 by 20
 * windows. The refined angles, in radians, and distances fill the candidates record, along with a
 * count of those below the crossing distance. The passes share no state but the sinks, so their
 * order matters only for the trace text.
 */
#include "reference_cross_search.h"

#include <cmath>

#include "occlusion/arc_table.h"

namespace discveil::reference {
namespace {

// Samples a whole curve gets at most in the coarse scan and in the re-seeded
// refinement passes, and what the other curve gets at equal radii.
constexpr int kCoarseLead = 150;
constexpr int kCoarseFollow = 120;
constexpr int kReseedLead = 100;
constexpr int kReseedFollow = 80;
constexpr int kGrid = 20;

// Truncates a sample count toward zero. A NaN or negative ratio gives 0;
// a ratio above the follower's count is possible only with negative radii
// and is held at that count, so the scan stays bounded on any input.
int sampleCount(double ratio, int most) {
    // The negated comparison is what catches NaN, which fails any ordered test; converting NaN to
    // int would be undefined.
    if (!(ratio >= 0)) return 0;
    if (ratio >= most) return most;
    return static_cast<int>(ratio);
}

struct Counts {
    int current;
    int stored;
};

// The larger radius gets the full lead count and the other a share in proportion, which keeps the
// spacing similar on both. Radii 10 and 8 give 150 and 120 x 8 / 10 = 96 coarse samples. On equal
// radii the current curve leads.
Counts countsFor(double CR, double Dr0, int lead, int follow) {
    if (Dr0 > CR) return {sampleCount((follow * CR) / Dr0, follow), lead};
    return {lead, sampleCount((follow * Dr0) / CR, follow)};
}

double degreesToRadians(double degrees) { return (degrees * PAI) / 180; }

// The rotated outline vector of a curve at parameter angle t (radians);
// the centre is added where the distance is formed.
struct Vector {
    double x;
    double y;
};

Vector outlineVector(const Outline& c, double t) {
    // H flattens only the sine axis, and this must happen before the tilt T, given in degrees, is
    // applied.
    double uw[2] = {std::cos(t) * c.R, std::sin(t) * (c.H * c.R)};
    __ROT(uw, (c.T * PAI) / 180, uw);
    return {uw[0], uw[1]};
}

double pointDistance(const Outline& current, Vector pc, const Outline& stored, Vector ps) {
    const double dx = (current.x + pc.x) - (stored.x + ps.x);
    const double dy = (current.y + pc.y) - (stored.y + ps.y);
    return std::sqrt(dx * dx + dy * dy);
}

// A coarse sample: its distance, then the angles on the current and the stored curve in radians.
struct Slot {
    double d;
    double a;
    double b;
};

struct PassRule {
    int stages;
    int windowSteps;  // m: the window starts this many old steps below the best angle
    int shrink;       // f: a stage's step is (step x f) / 20
    bool traced;
};

struct PassResult {
    double a;
    double b;
    double d;
};

PassResult refine(const Outline& current, const Outline& stored, const Slot& slot, double deg1,
                  double deg2, const PassRule& rule, double initialBest, int isTest, Sinks& sinks) {
    double rad1 = degreesToRadians(deg1);
    double rad2 = degreesToRadians(deg2);
    // Starts from the initial bound, not from the slot's distance, so a pass in which no sample
    // beats it returns the slot's angles with that bound.
    double best = initialBest;
    double bestA = slot.a;
    double bestB = slot.b;
    for (int k = 0; k < rule.stages; ++k) {
        // The window is placed with the previous stage's step, so this must come before the steps
        // shrink. With a step of 2.4 degrees and shrink 2, samples run from 2.4 below the best
        // angle to 2.16 above it, 0.24 apart.
        const double start1 = rule.windowSteps == 1 ? bestA - rad1 : bestA - (rad1 + rad1);
        const double start2 = rule.windowSteps == 1 ? bestB - rad2 : bestB - (rad2 + rad2);
        deg1 = (deg1 * rule.shrink) / 20;
        deg2 = (deg2 * rule.shrink) / 20;
        rad1 = degreesToRadians(deg1);
        rad2 = degreesToRadians(deg2);
        if (rule.traced && isTest > 0) {
            sinks.fpw.print("# j(%d) deg_a1(%.4f) deg_a2(%.4f)  div1(%d) div2(%d)  len21(%.8f)\n",
                            k, deg1, deg2, kGrid, kGrid, best);
        }
        // Gives up after four full stages without coming near; the trace line of stage 4 is
        // already written by then.
        if (k == 4 && best > 0.01) break;
        double a = start1;
        for (int row = 0; row < kGrid; ++row) {
            const Vector pc = outlineVector(current, a);
            double b = start2;
            for (int column = 0; column < kGrid; ++column) {
                const double d = pointDistance(current, pc, stored, outlineVector(stored, b));
                if (d < best) {
                    best = d;
                    bestA = a;
                    bestB = b;
                }
                // Ends this row only; later rows still run and may lower the best further.
                if (d < kCrossingDistance) break;
                // Angles are summed step by step here but multiplied out in the coarse scan.
                // Swapping one form for the other changes the rounding, and so the exact bits.
                b = b + rad2;
            }
            a = a + rad1;
        }
    }
    return {bestA, bestB, best};
}

// Keeps the three smallest distances in ascending order. A tie ranks behind the earlier sample:
// 0.5 arriving at 0.3, 0.5, 0.9 replaces the 0.9.
void keep(Slot* slots, double d, double a, double b) {
    if (d < slots[0].d) {
        slots[2] = slots[1];
        slots[1] = slots[0];
        slots[0] = {d, a, b};
    } else if (d < slots[1].d) {
        slots[2] = slots[1];
        slots[1] = {d, a, b};
    } else if (d < slots[2].d) {
        slots[2] = {d, a, b};
    }
}

double toDegrees(double radians) { return (radians * 180) / PAI; }

}  // namespace

void writeCandidateLines(const CrossCandidates& c, TextSink& fpw) {
    fpw.print("# 1-3 len1min(%.7f) bp1(%.1f) bbp1(%.1f) \n", c.len1min, toDegrees(c.bp1),
              toDegrees(c.bbp1));
    fpw.print("# 1-3 len2min(%.7f) bp2(%.1f) bbp2(%.1f) \n", c.len2min, toDegrees(c.bp2),
              toDegrees(c.bbp2));
    fpw.print("# 1-3 len3min(%.7f) bp3(%.1f) bbp3(%.1f)  yuko123ka(%d) \n", c.len3min,
              toDegrees(c.bp3), toDegrees(c.bbp3), c.yuko123ka);
}

bool CrossSearch(const Outline& current, const Outline& stored, int isTest, Sinks& sinks,
                 CrossCandidates& result) {
    const double CR = current.R;
    const double Dr0 = stored.R;
    const double initial = 2 * (CR + Dr0);

    const Counts coarse = countsFor(CR, Dr0, kCoarseLead, kCoarseFollow);
    const double coarseDeg1 = 360.0 / coarse.current;
    const double coarseDeg2 = 360.0 / coarse.stored;
    const double step1 = degreesToRadians(coarseDeg1);
    const double step2 = degreesToRadians(coarseDeg2);

    Slot slots[3] = {{initial, 0, 0}, {initial, 0, 0}, {initial, 0, 0}};
    for (int i = 0; i < coarse.current; ++i) {
        const double a = step1 * i;
        const Vector pc = outlineVector(current, a);
        for (int j = 0; j < coarse.stored; ++j) {
            const double b = step2 * j;
            keep(slots, pointDistance(current, pc, stored, outlineVector(stored, b)), a, b);
        }
    }
    // No sample came closer than the initial bound, so the caller's record stays as it was.
    if (slots[0].d == initial) return false;
    if (isTest == 2) sinks.out.put("# 1st scan end \n");

    // A count of 0 here, as for radii 10 and 0.1, makes the step infinite; the distances become
    // NaN, none is accepted, and the pass keeps its initial distance.
    const Counts reseeded = countsFor(CR, Dr0, kReseedLead, kReseedFollow);
    const PassRule first{8, 1, 2, true};
    const PassRule second{9, 2, 4, true};
    const PassRule third{9, 2, 4, false};
    const PassResult p1 =
        refine(current, stored, slots[0], coarseDeg1, coarseDeg2, first, initial, isTest, sinks);
    const PassResult p2 = refine(current, stored, slots[1], 360.0 / reseeded.current,
                                 360.0 / reseeded.stored, second, initial, isTest, sinks);
    const PassResult p3 = refine(current, stored, slots[2], 360.0 / reseeded.current,
                                 360.0 / reseeded.stored, third, initial, isTest, sinks);

    result = CrossCandidates{};
    result.bp1 = p1.a;
    result.bbp1 = p1.b;
    result.len1min = p1.d;
    result.bp2 = p2.a;
    result.bbp2 = p2.b;
    result.len2min = p2.d;
    result.bp3 = p3.a;
    result.bbp3 = p3.b;
    result.len3min = p3.d;
    result.valid1 = result.len1min < kCrossingDistance;
    // Counts passes, not distinct crossings: two slots can settle on the same one.
    result.yuko123ka =
        (p1.d < kCrossingDistance) + (p2.d < kCrossingDistance) + (p3.d < kCrossingDistance);

    if (isTest > 0) reference::writeCandidateLines(result, sinks.fpw);
    return true;
}

}  // namespace discveil::reference
