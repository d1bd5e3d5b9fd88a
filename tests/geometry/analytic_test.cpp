// The closed-form geometry that the geometric checks trust, checked on
// configurations whose answers follow from elementary triangles.
#include "analytic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace geomcheck {
namespace {

constexpr Real kDeg = kPi / 180;

// Angles are in degrees, and the test reads them only when kind is Crossing.
struct CoverCase {
    const char* name;
    Circle c;
    Circle cover;
    Cover kind;
    Real directionDeg;
    Real halfAngleDeg;
};

class CoverTest : public ::testing::TestWithParam<CoverCase> {};

// The direction is normalised before comparing, so expected directions belong in [0, 360). A
// direction rounded just below 0 would come out near 360 and miss an expected 0; the cases that
// expect 0 have both centres at the same y, which makes atan2 return exactly 0.
TEST_P(CoverTest, KindDirectionAndHalfAngle) {
    const CoverCase& k = GetParam();
    const CoverResult r = coverOf(k.c, k.cover);
    ASSERT_EQ(r.kind, k.kind);
    if (k.kind != Cover::Crossing) return;
    EXPECT_NEAR(static_cast<double>(normalizeAngle(r.direction) / kDeg),
                static_cast<double>(k.directionDeg), 1e-12);
    EXPECT_NEAR(static_cast<double>(r.halfAngle / kDeg), static_cast<double>(k.halfAngleDeg),
                1e-12);
}

// Equal unit circles one radius apart cross at ±60°; radii 5 and 5 with
// centres 8 apart form the 3-4-5 triangle; radii 3 and 4 five apart cross
// at right angles, at atan(4/3) from the line of centres on the smaller one.
const Real k345 = std::atan2(3.0L, 4.0L) / kDeg;
// About 53.13 degrees, with k345 about 36.87. They are the two acute angles of one right triangle,
// so the circle of radius 4 in the right-angle pair expects 90 - k534.
const Real k534 = std::atan2(4.0L, 3.0L) / kDeg;
// The touching cases use values that are exact in binary, so they land on the equality in coverOf:
// 2 = 1 + 1 outside, 0.5 + 0.5 = 1 from inside, and 5 + 5 = 10 for a circle touching the inside of
// its cover. They would fail if a bound there became strict.
INSTANTIATE_TEST_SUITE_P(
    Configurations, CoverTest,
    ::testing::Values(
        CoverCase{"unitPair", {0, 0, 1}, {1, 0, 1}, Cover::Crossing, 0, 60},
        CoverCase{"unitPairAbove", {0, 0, 1}, {0, 1, 1}, Cover::Crossing, 90, 60},
        CoverCase{"threeFourFive", {0, 0, 5}, {8, 0, 5}, Cover::Crossing, 0, k345},
        CoverCase{"threeFourFiveLeft", {8, 0, 5}, {0, 0, 5}, Cover::Crossing, 180, k345},
        CoverCase{"rightAngle", {0, 0, 3}, {5, 0, 4}, Cover::Crossing, 0, k534},
        CoverCase{"rightAngleOther", {5, 0, 4}, {0, 0, 3}, Cover::Crossing, 180, 90 - k534},
        CoverCase{"apart", {0, 0, 1}, {3, 0, 1}, Cover::None, 0, 0},
        CoverCase{"touchingOutside", {0, 0, 1}, {2, 0, 1}, Cover::None, 0, 0},
        CoverCase{"coverInside", {0, 0, 1}, {0.25, 0, 0.5}, Cover::None, 0, 0},
        CoverCase{"coverTouchingFromInside", {0, 0, 1}, {0.5, 0, 0.5}, Cover::None, 0, 0},
        CoverCase{"inside", {0.5, 0, 1}, {0, 0, 2}, Cover::All, 0, 0},
        CoverCase{"touchingInside", {3, 4, 5}, {0, 0, 10}, Cover::All, 0, 0},
        CoverCase{"concentricEqual", {1, 1, 2}, {1, 1, 2}, Cover::All, 0, 0}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// The crossings are (4, 3) and (4, -3): half the distance of 8 along the axis, and 3 from 5² - 4².
// They mirror each other in the axis, hence the absolute value of y. The distance to b's centre
// shows that points computed on a also lie on b.
TEST(CrossingAngles, ArePointsOnBothCircles) {
    const Circle a{0, 0, 5};
    const Circle b{8, 0, 5};
    const std::vector<Real> t = crossingAngles(a, b);
    ASSERT_EQ(t.size(), 2u);
    for (Real angle : t) {
        const auto p = pointAt(a, angle);
        EXPECT_NEAR(static_cast<double>(p.first), 4, 1e-15);
        EXPECT_NEAR(static_cast<double>(std::fabs(p.second)), 3, 1e-15);
        EXPECT_NEAR(static_cast<double>(distance(p, {b.x, b.y})), 5, 1e-15);
    }
    EXPECT_TRUE(crossingAngles(a, Circle{20, 0, 1}).empty());
    EXPECT_TRUE(crossingAngles(a, Circle{10, 0, 5}).empty());  // touching
}

// The cosines are (9 + 16 - 25) / 24 = 0 for the right angle and (1 + 1 - 1) / 2 = 0.5 for 60
// degrees.
TEST(CrossingAngle, OfRightAndShallowCrossings) {
    EXPECT_NEAR(static_cast<double>(crossingAngle({0, 0, 3}, {5, 0, 4})),
                static_cast<double>(kPi / 2), 1e-15);
    EXPECT_NEAR(static_cast<double>(crossingAngle({0, 0, 1}, {1, 0, 1})),
                static_cast<double>(kPi / 3), 1e-15);
    // Almost touching from outside and almost touching from inside.
    EXPECT_LT(crossingAngle({0, 0, 1}, {1.999999, 0, 1}), 0.01L);
    // Near outside contact the cosine approaches -1 and the angle π, so that check depends on
    // folding to the acute angle; near inside contact the cosine approaches 1 and the angle is
    // small already.
    EXPECT_LT(crossingAngle({0, 0, 1}, {0.500001, 0, 1.5}), 0.01L);
}

TEST(ArcSet, ArcThroughZeroIsOnePiece) {
    ArcSet s;
    s.addArc(350 * kDeg, 370 * kDeg);
    EXPECT_NEAR(static_cast<double>(s.measure() / kDeg), 20, 1e-12);
    // Storage cuts the arc at angle 0, while components joins the two parts again and reports an
    // end beyond 360 degrees.
    EXPECT_EQ(s.pieces().size(), 2u);
    ASSERT_EQ(s.components().size(), 1u);
    EXPECT_NEAR(static_cast<double>(s.components()[0].first / kDeg), 350, 1e-12);
    EXPECT_NEAR(static_cast<double>(s.components()[0].second / kDeg), 370, 1e-12);
    EXPECT_TRUE(s.contains(0));
    EXPECT_TRUE(s.contains(-5 * kDeg));
    EXPECT_FALSE(s.contains(11 * kDeg));
}

TEST(ArcSet, NegativeStartMeansThroughZero) {
    ArcSet a;
    a.addArc(-10 * kDeg, 10 * kDeg);
    ArcSet b;
    b.addArc(350 * kDeg, 370 * kDeg);
    // Compared by the measure of what differs, because the ends reach the sets through different
    // roundings and need not be identical.
    EXPECT_LT(a.symmetricDifference(b).measure(), 1e-15L);
    EXPECT_EQ(a.components().size(), 1u);
}

TEST(ArcSet, ComplementUnionIntersection) {
    ArcSet a;
    a.addArc(10 * kDeg, 100 * kDeg);
    a.addArc(200 * kDeg, 300 * kDeg);
    // The two arcs measure 90 + 100 = 190 degrees, which leaves 170. The complement is stored as
    // three pieces, of which the first and last join through angle 0.
    const ArcSet c = a.complement();
    EXPECT_NEAR(static_cast<double>(c.measure() / kDeg), 170, 1e-12);
    EXPECT_EQ(c.componentLengths().size(), 2u);  // 100..200 and 300..370
    // The complement reuses the very end values of a, so the pieces touch exactly and merge
    // without a gap. In the intersection below they share only end points, and overlaps of zero
    // length are not kept.
    EXPECT_TRUE(a.unite(c).isWhole());
    EXPECT_TRUE(a.intersect(c).isEmpty());
    ArcSet b;
    b.addArc(50 * kDeg, 250 * kDeg);
    const ArcSet both = a.intersect(b);
    EXPECT_NEAR(static_cast<double>(both.measure() / kDeg), 100, 1e-12);  // 50..100 and 200..250
    const std::vector<Real> diff = a.symmetricDifference(b).componentLengths();
    ASSERT_EQ(diff.size(), 3u);  // 10..50, 100..200, 250..300
    Real total = 0;
    for (Real d : diff) total += d;
    EXPECT_NEAR(static_cast<double>(total / kDeg), 40 + 100 + 50, 1e-12);
}

TEST(ArcSet, WholeTurnAndZeroLength) {
    ArcSet s;
    // The difference of the converted ends may fall a rounding step short of 2π; the tolerance in
    // addArc still makes it the whole circle.
    s.addArc(-30 * kDeg, 330 * kDeg);
    EXPECT_TRUE(s.isWhole());
    ArcSet z;
    z.addArc(1, 1);
    EXPECT_TRUE(z.isEmpty());
}

TEST(VisibleArc, OfAStack) {
    // Unit circles at -1, 0 and 1 on the x axis: the middle one, laid first,
    // keeps the arcs from 60° to 120° and from 240° to 300°.
    const std::vector<Circle> stack{{0, 0, 1}, {1, 0, 1}, {-1, 0, 1}};
    // The disc at 1 covers 300° through 0° to 60°, and the one at -1 covers 120° to 240°. The
    // circle at 1 only touches the last disc, as their centres are 2 apart, so it loses nothing.
    const ArcSet v = visibleArc(stack, 0);
    const auto parts = v.components();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(static_cast<double>(parts[0].first / kDeg), 60, 1e-12);
    EXPECT_NEAR(static_cast<double>(parts[0].second / kDeg), 120, 1e-12);
    EXPECT_NEAR(static_cast<double>(parts[1].first / kDeg), 240, 1e-12);
    EXPECT_NEAR(static_cast<double>(parts[1].second / kDeg), 300, 1e-12);
    // The circle at 1 keeps everything outside the last disc.
    EXPECT_NEAR(static_cast<double>(visibleArc(stack, 1).measure() / kDeg), 360, 1e-12);
    // A circle inside a later one keeps nothing.
    EXPECT_TRUE(visibleArc({{0, 0, 1}, {0, 0, 3}}, 0).isEmpty());
}

}  // namespace
}  // namespace geomcheck
