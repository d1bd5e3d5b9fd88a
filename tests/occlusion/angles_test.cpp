// Angle primitives of the occlusion engine.
#include "occlusion/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace discveil {
namespace {

struct AngleCase {
    double in;
    double out;
};

TEST(withinOneTurn, BringsAnglesIntoOneTurnByWholeTurns) {
    // Repeated steps, not a remainder: positive multiples of 360 give 360,
    // zero and negative multiples give 0.
    const AngleCase cases[] = {{-720, 0},  {-360, 0}, {-90, 270}, {0, 0},     {350, 350},
                               {360, 360}, {370, 10}, {720, 360}, {1000, 280}};
    for (const AngleCase& c : cases) EXPECT_EQ(withinOneTurn(c.in), c.out) << c.in;
}

TEST(withinOneTurn, ReturnsNonFiniteAnglesUnchanged) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(withinOneTurn(inf), inf);
    EXPECT_EQ(withinOneTurn(-inf), -inf);
    EXPECT_TRUE(std::isnan(withinOneTurn(std::nan(""))));
}

TEST(withinOneTurn, EndsOnHugeFiniteAngles) {
    // Adding 360 to 1e19 changes nothing; the result must still be in range.
    for (double angle : {1e19, -1e19, 1e300, -1e300}) {
        const double result = withinOneTurn(angle);
        EXPECT_GE(result, 0) << angle;
        EXPECT_LE(result, 360) << angle;
    }
}

TEST(withinOneTurn, RepeatsTheTurnStepsExactlyWithinManyTurns) {
    // The rounding of repeated subtraction is part of the result.
    double expected = 3600.1;
    while (expected > 360) expected -= 360;
    EXPECT_EQ(withinOneTurn(3600.1), expected);
}

struct PairCase {
    double s, e;
    double s2, e2;
};

TEST(ToIncreasingInterval, NormalisesPairsIntoIncreasingIntervals) {
    const PairCase cases[] = {
        {300, 60, -60, 60},    // start above a positive end: one turn down
        {300, 0, 300, 0},      // end exactly 0 stays
        {60, 300, 60, 300},    // already increasing
        {45, 45, 45, 45},      // equal
        {10, -20, -350, -20},  // start above a negative end
        {-30, -10, 330, 350},  // both negative and increasing: one turn up
        {-30, 0, -30, 0},     {-30, 20, -30, 20},
    };
    for (const PairCase& c : cases) {
        double pair[2] = {c.s, c.e};
        toIncreasingInterval(pair);
        EXPECT_EQ(pair[0], c.s2) << c.s << "," << c.e;
        EXPECT_EQ(pair[1], c.e2) << c.s << "," << c.e;
    }
}

TEST(Rotate, TurnsTheXAxisTowardsTheYAxis) {
    const double x[2] = {1, 0};
    double r[2];
    rotate(x, kPi / 2, r);
    EXPECT_NEAR(r[0], 0, 1e-15);
    EXPECT_NEAR(r[1], 1, 1e-15);
}

TEST(Rotate, RotatingInPlaceEqualsRotatingIntoAnotherPair) {
    double inPlace[2] = {3.25, -7.5};
    const double source[2] = {3.25, -7.5};
    double separate[2];
    rotate(source, 0.7, separate);
    rotate(inPlace, 0.7, inPlace);
    EXPECT_EQ(inPlace[0], separate[0]);
    EXPECT_EQ(inPlace[1], separate[1]);
}

}  // namespace
}  // namespace discveil
