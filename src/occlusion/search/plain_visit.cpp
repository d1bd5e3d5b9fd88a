// The intersection search evaluated exactly as its rules read: every outline
// point formed afresh with its own rotation, every sample of the coarse grid
// and of every refinement stage visited. The fast evaluation is held to it
// bit for bit.
#include <cmath>

#include "occlusion/angles.h"
#include "occlusion/search/schedule.h"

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

// Every sample of every grid visited, every point formed afresh.
class PlainVisit {
  public:
    PlainVisit(const Curve& current, const Curve& stored) : current_(current), stored_(stored) {}

    void coarseScan(const Counts& counts, double initial, Pair* slots) const {
        const double step1 = degreesToRadians(360.0 / counts.current);
        const double step2 = degreesToRadians(360.0 / counts.stored);
        for (int k = 0; k < 3; ++k) slots[k] = {initial, 0, 0};
        for (int i = 0; i < counts.current; ++i) {
            const double a = step1 * i;
            const Vector pc = outlineVector(current_, a);
            for (int j = 0; j < counts.stored; ++j) {
                const double b = step2 * j;
                keep(slots, pointDistance(current_, pc, stored_, outlineVector(stored_, b)), a, b);
            }
        }
    }

    void beginPass(int, const Pair& slot, double initialBest) {
        best_ = {initialBest, slot.a, slot.b};
    }
    const Pair& best() const { return best_; }

    void stage(double start1, double rad1, double start2, double rad2) {
        double a = start1;
        for (int row = 0; row < kGrid; ++row) {
            const Vector pc = outlineVector(current_, a);
            double b = start2;
            for (int column = 0; column < kGrid; ++column) {
                const double d = pointDistance(current_, pc, stored_, outlineVector(stored_, b));
                if (d < best_.d) best_ = {d, a, b};
                if (d < kCrossingDistance) break;
                b = b + rad2;
            }
            a = a + rad1;
        }
    }

  private:
    const Curve& current_;
    const Curve& stored_;
    Pair best_{0, 0, 0};
};

}  // namespace

bool findCrossingsPlain(const Curve& current, const Curve& stored, Trace& trace,
                        Crossings& result) {
    PlainVisit visit(current, stored);
    return runSchedule(current, stored, visit, trace, result);
}

}  // namespace discveil::search
