// The covered parameter angles of ellipses, checked against the closed form
// for circles (the sampling path kept beside the conic roots) and against
// ellipses whose covered parameter angles follow from one equation.
#include "ellipse_check.h"

#include <gtest/gtest.h>

#include <cmath>

namespace geomcheck {
namespace {

TEST(EllipseCheck, SamplingAgreesWithTheClosedFormForCircles) {
    Random random(5);
    int crossing = 0;
    for (int k = 0; k < 60; ++k) {
        const Circle a{random.uniform(-3, 3), random.uniform(-3, 3), random.uniform(0.5, 3)};
        const Circle b{random.uniform(-3, 3), random.uniform(-3, 3), random.uniform(0.5, 3)};
        const ArcSet exact = coveredArc(a, b);
        const ArcSet sampled =
            sampledCoveredParameters({a.x, a.y, a.r, 1, 0}, {b.x, b.y, b.r, 1, 0});
        EXPECT_LT(exact.symmetricDifference(sampled).measure(), 1e-12L) << k;
        if (coverOf(a, b).kind == Cover::Crossing) ++crossing;
    }
    EXPECT_GT(crossing, 15);
}

TEST(EllipseCheck, PointsLieOnTheirCurve) {
    const Curve e{1, -2, 3, 0.4, 33};
    for (int k = 0; k < 12; ++k) {
        EXPECT_NEAR(static_cast<double>(insideValue(e, curvePoint(e, k * 0.5L))), 0, 1e-15);
    }
    EXPECT_LT(insideValue(e, {1, -2}), 0);
    // Along the ellipse's own y axis (direction 33 + 90 degrees) its semi-axis is 1.2.
    const Real d = (33 + 90) * kPi / 180;
    EXPECT_GT(insideValue(e, {1 + 1.3L * std::cos(d), -2 + 1.3L * std::sin(d)}), 0);
    EXPECT_LT(insideValue(e, {1 + 1.1L * std::cos(d), -2 + 1.1L * std::sin(d)}), 0);
    EXPECT_NEAR(
        static_cast<double>(insideValue(e, {1 + 1.2L * std::cos(d), -2 + 1.2L * std::sin(d)})), 0,
        1e-15);
}

TEST(EllipseCheck, ConcentricCircleOverAnEllipse) {
    // x = 2 cos t, y = sin t lies inside the circle of radius 1.5 where
    // 3 cos² t <= 1.25; the tilt does not matter for a concentric circle.
    const Real c0 = std::sqrt(5.0L / 12);
    const Real expected = 2 * (kPi - 2 * std::acos(c0));
    for (double tilt : {0.0, 37.0, 90.0}) {
        const ArcSet s = coveredParameters({0, 0, 2, 0.5, tilt}, {0, 0, 1.5, 1, 0});
        EXPECT_NEAR(static_cast<double>(s.measure()), static_cast<double>(expected), 1e-12);
        EXPECT_TRUE(s.contains(kPi / 2));
        EXPECT_FALSE(s.contains(0));
    }
}

TEST(EllipseCheck, TiltTurnsTheParameterAngles) {
    // Tilted by 90 degrees, parameter angle 0 points up the y axis.
    const Curve e{0, 0, 2, 0.5, 90};
    const ArcSet s = coveredParameters(e, {0, 2, 0.5, 1, 0});
    EXPECT_TRUE(s.contains(0));
    EXPECT_FALSE(s.contains(kPi));
    EXPECT_FALSE(s.contains(kPi / 2));
    EXPECT_TRUE(coveredParameters(e, {0, 0, 3, 1, 0}).isWhole());
    EXPECT_TRUE(coveredParameters(e, {0, 0, 0.4, 1, 0}).isEmpty());
}

}  // namespace
}  // namespace geomcheck
