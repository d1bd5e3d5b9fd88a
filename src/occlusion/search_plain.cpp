// The intersection search evaluated exactly as its rules read: every outline
// point formed afresh with its own rotation, every sample of the coarse grid
// and of every refinement stage visited. The fast evaluation is held to it
// bit for bit.
#include <cmath>

#include "occlusion/angles.h"
#include "occlusion/search_rules.h"

namespace discveil::search {
namespace {

// The rotated outline vector of a curve at parameter angle t (radians):
// (cos t * R, sin t * (H * R)) turned by the tilt. The centre is added
// where the distance is formed.
struct Vector {
    double x;
    double y;
};

Vector outlineVector(const Curve& c, double t) {
    double uw[2] = {std::cos(t) * c.radius, std::sin(t) * (c.flatness * c.radius)};
    rotate(uw, degreesToRadians(c.tilt), uw);
    return {uw[0], uw[1]};
}

double pointDistance(const Curve& current, Vector pc, const Curve& stored, Vector ps) {
    const double dx = (current.x + pc.x) - (stored.x + ps.x);
    const double dy = (current.y + pc.y) - (stored.y + ps.y);
    return std::sqrt(dx * dx + dy * dy);
}

// Keeps (d, a, b) among the three smallest distances in order of arrival;
// every comparison strict.
void keep(Pair* slots, double d, double a, double b) {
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

Pair refine(const Curve& current, const Curve& stored, const Pair& slot, double deg1, double deg2,
            const PassRule& rule, double initialBest, Trace& trace) {
    double rad1 = degreesToRadians(deg1);
    double rad2 = degreesToRadians(deg2);
    Pair best{initialBest, slot.a, slot.b};
    for (int k = 0; k < rule.stages; ++k) {
        const double start1 = rule.windowSteps == 1 ? best.a - rad1 : best.a - (rad1 + rad1);
        const double start2 = rule.windowSteps == 1 ? best.b - rad2 : best.b - (rad2 + rad2);
        deg1 = (deg1 * rule.shrink) / 20;
        deg2 = (deg2 * rule.shrink) / 20;
        rad1 = degreesToRadians(deg1);
        rad2 = degreesToRadians(deg2);
        if (rule.traced) traceStage(trace, k, deg1, deg2, best.d);
        if (k == kGiveUpStage && best.d > kGiveUpDistance) break;
        double a = start1;
        for (int row = 0; row < kGrid; ++row) {
            const Vector pc = outlineVector(current, a);
            double b = start2;
            for (int column = 0; column < kGrid; ++column) {
                const double d = pointDistance(current, pc, stored, outlineVector(stored, b));
                if (d < best.d) best = {d, a, b};
                if (d < kCrossingDistance) break;
                b = b + rad2;
            }
            a = a + rad1;
        }
    }
    return best;
}

}  // namespace

bool findCrossingsPlain(const Curve& current, const Curve& stored, Trace& trace,
                        Crossings& result) {
    // 2 * (sum of radii), with the NaN of two NaN radii pinned as the fast
    // evaluation pins it (initialDistance).
    const double initial = initialDistance(current.radius, stored.radius);
    const Counts coarse = countsFor(current.radius, stored.radius, kCoarseLead, kCoarseFollow);
    const double coarseDeg1 = 360.0 / coarse.current;
    const double coarseDeg2 = 360.0 / coarse.stored;
    const double step1 = degreesToRadians(coarseDeg1);
    const double step2 = degreesToRadians(coarseDeg2);

    Pair slots[3] = {{initial, 0, 0}, {initial, 0, 0}, {initial, 0, 0}};
    for (int i = 0; i < coarse.current; ++i) {
        const double a = step1 * i;
        const Vector pc = outlineVector(current, a);
        for (int j = 0; j < coarse.stored; ++j) {
            const double b = step2 * j;
            keep(slots, pointDistance(current, pc, stored, outlineVector(stored, b)), a, b);
        }
    }
    if (slots[0].d == initial) return false;
    trace.print(TraceLine::CoarseScanEnd, "# 1st scan end \n");

    const Counts reseeded = countsFor(current.radius, stored.radius, kReseedLead, kReseedFollow);
    const double reseedDeg1 = 360.0 / reseeded.current;
    const double reseedDeg2 = 360.0 / reseeded.stored;
    const Pair p1 =
        refine(current, stored, slots[0], coarseDeg1, coarseDeg2, kFirstPass, initial, trace);
    const Pair p2 =
        refine(current, stored, slots[1], reseedDeg1, reseedDeg2, kSecondPass, initial, trace);
    const Pair p3 =
        refine(current, stored, slots[2], reseedDeg1, reseedDeg2, kThirdPass, initial, trace);
    result = assemble(p1, p2, p3, trace);
    return true;
}

}  // namespace discveil::search
