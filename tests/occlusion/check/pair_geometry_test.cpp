// The exact geometry of a pair: the crossings of two circles, which the
// check and the retry share, against the circles' own equations in long
// double.
#include "occlusion/check/pair_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace discveil {
namespace {

using Real = long double;

Real distance(Real x1, Real y1, Real x2, Real y2) { return std::hypot(x1 - x2, y1 - y2); }

TEST(TwoCircles, CrossingsLieOnBothCircles) {
    struct Case {
        double dx, dy, r1, r2;
    } const cases[] = {
        {12, 3, 10, 8},      // the search's worked pair
        {-4, 7, 5, 6},       // a centre in another quadrant
        {0.5, 0, 10, 10},    // nearly the same circle
        {19.9, 0, 10, 10},   // nearly apart
        {3, -4, 100, 96.5},  // a small crossing lens of two large circles
    };
    for (const Case& c : cases) {
        const TwoCircles t = twoCircles(c.dx, c.dy, c.r1, c.r2);
        ASSERT_GT(t.h2, 0) << c.dx << "," << c.dy;
        EXPECT_NEAR(static_cast<double>(t.d), static_cast<double>(std::hypot(Real(c.dx), c.dy)),
                    1e-12);
        for (int sign : {1, -1}) {
            // From the first centre at phi ± atFirst, radius r1.
            const Real a = t.phi + sign * Real(t.atFirst());
            const Real x = c.r1 * std::cos(a);
            const Real y = c.r1 * std::sin(a);
            EXPECT_NEAR(static_cast<double>(distance(x, y, c.dx, c.dy)), c.r2, 1e-9);
            // From the second centre at phi ± atSecond, radius r2: the same point.
            const Real b = t.phi + sign * Real(t.atSecond());
            const Real u = c.dx + c.r2 * std::cos(b);
            const Real v = c.dy + c.r2 * std::sin(b);
            EXPECT_NEAR(static_cast<double>(distance(u, v, 0, 0)), c.r1, 1e-9);
            EXPECT_NEAR(static_cast<double>(distance(x, y, u, v)), 0, 1e-9);
        }
    }
}

TEST(TwoCircles, CirclesApartOrNestedHaveNoChord) {
    struct Case {
        const char* why;
        double dx, dy, r1, r2;
    } const cases[] = {
        {"apart", 30, 0, 10, 8},
        {"touching from outside", 18, 0, 10, 8},
        {"the second inside the first", 1, 1, 10, 3},
        {"the first inside the second", 1, 1, 3, 10},
        {"touching from inside", 2, 0, 10, 8},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(twoCircles(c.dx, c.dy, c.r1, c.r2).h2 > 0) << c.why;
    }
}

TEST(CirclePair, CrossesOnlyWithAChordAndDistinctCentres) {
    const Curve current{0, 0, 10, 1, 0};
    EXPECT_TRUE(circlePair(current, Curve{12, 3, 8, 1, 0}).crosses);
    EXPECT_FALSE(circlePair(current, Curve{30, 0, 8, 1, 0}).crosses);
    EXPECT_FALSE(circlePair(current, Curve{0, 0, 8, 1, 0}).crosses) << "concentric";
}

TEST(CirclePair, MeasuresTheStoredPointsFromTheCurrentCentre) {
    // Stored circle radius 8 at (12, 3), tilted 90 degrees: its point at
    // parameter angle t lies in direction t + 90 from its centre.
    const Curve current{0, 0, 10, 1, 0};
    const Curve stored{12, 3, 8, 1, 90};
    const CirclePair p = circlePair(current, stored);
    for (double t : {0.0, 1.0, 2.5, 4.0, 6.0}) {
        const Real x = 12 + 8 * std::cos(Real(t) + Real(kPi) / 2);
        const Real y = 3 + 8 * std::sin(Real(t) + Real(kPi) / 2);
        EXPECT_NEAR(centreDistance(p, t), static_cast<double>(std::hypot(x, y)), 1e-12) << t;
    }
}

TEST(WithinTwoPi, BringsAnglesIntoOneTurn) {
    EXPECT_EQ(withinTwoPi(0), 0);
    EXPECT_NEAR(withinTwoPi(-1), kTwoPi - 1, 1e-15);
    EXPECT_NEAR(withinTwoPi(kTwoPi + 1), 1, 1e-15);
    EXPECT_EQ(withinTwoPi(kTwoPi), 0);
    EXPECT_LT(withinTwoPi(-1e-300), kTwoPi) << "a tiny negative angle never gives 2 pi";
}

}  // namespace
}  // namespace discveil
