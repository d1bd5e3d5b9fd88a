// The closed-form crossing solver against crossings worked out by hand: the
// law of cosines for two circles, the semi-axes for concentric curves, and
// tangencies placed on purpose.
#include "occlusion/check/conic_crossings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "test_curves.h"

namespace discveil {
namespace {

using Real = long double;
constexpr Real kPiL = 3.141592653589793238462643383279502884L;

Real aroundOnce(Real t) {
    Real r = std::fmod(t, 2 * kPiL);
    return r < 0 ? r + 2 * kPiL : r;
}

// Crossings of the stored circle (s, r) with the current circle (c, R), on
// the stored circle: about the direction towards c, at ± the angle that the
// law of cosines gives for the triangle of the two centres and a crossing.
std::vector<Real> circleCrossings(const Curve& current, const Curve& stored) {
    const Real dx = static_cast<Real>(current.x) - stored.x;
    const Real dy = static_cast<Real>(current.y) - stored.y;
    const Real d = std::sqrt(dx * dx + dy * dy);
    const Real r = stored.radius;
    const Real R = current.radius;
    const Real towards = std::atan2(dy, dx);
    const Real gamma = std::acos((d * d + r * r - R * R) / (2 * d * r));
    return {aroundOnce(towards - gamma), aroundOnce(towards + gamma)};
}

// A stored ellipse of semi-axes a, b, tilt 0, centred on a current circle
// of radius R with b < R < a: a²cos²t + b²sin²t = R² four times.
std::vector<Real> concentricCrossings(Real a, Real b, Real R) {
    const Real t0 = std::acos(std::sqrt((R * R - b * b) / (a * a - b * b)));
    return {t0, kPiL - t0, kPiL + t0, 2 * kPiL - t0};
}

struct Case {
    std::string why;
    Curve current;
    Curve stored;
    std::vector<Real> expected;  // sorted in [0, 2π)
    std::vector<bool> touching;
    Real within;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    {
        const Curve current = curve(0, 0, 10);
        const Curve stored = curve(12, 3, 8);
        std::vector<Real> e = circleCrossings(current, stored);
        std::sort(e.begin(), e.end());
        all.push_back({"two circles crossing", current, stored, e, {false, false}, 1e-13L});
    }
    {
        // The same pair with the stored circle tilted: its parameter angles
        // are the polar ones less the tilt.
        const Curve current = curve(0, 0, 10);
        const Curve stored = curve(12, 3, 8, 1, 30);
        std::vector<Real> e = circleCrossings(current, stored);
        for (Real& t : e) t = aroundOnce(t - 30 * kPiL / 180);
        std::sort(e.begin(), e.end());
        all.push_back({"tilted circle crossing", current, stored, e, {false, false}, 1e-13L});
    }
    all.push_back({"ellipse centred on a circle between its semi-axes",
                   curve(0, 0, 2),
                   curve(0, 0, 3, 0.5),
                   concentricCrossings(3, 1.5, 2),
                   {false, false, false, false},
                   1e-13L});
    {
        // A circle of 1.5 under an ellipse of 1 across and 3 along: the
        // circle is inside where 2.25cos²t + 0.25sin²t < 1.
        const Real t0 = std::acos(std::sqrt(0.375L));
        all.push_back({"circle centred under a tall ellipse",
                       curve(0, 0, 1, 3),
                       curve(0, 0, 1.5),
                       {t0, kPiL - t0, kPiL + t0, 2 * kPiL - t0},
                       {false, false, false, false},
                       1e-13L});
    }
    all.push_back({"circle touching a circle from inside at t = 0",
                   curve(0, 0, 3),
                   curve(2, 0, 1),
                   {0},
                   {true},
                   1e-9L});
    all.push_back({"circle touching a circle from inside at t = pi",
                   curve(0, 0, 3),
                   curve(-2, 0, 1),
                   {kPiL},
                   {true},
                   1e-9L});
    all.push_back({"ellipse touching its circumscribed circle at both vertices",
                   curve(0, 0, 2),
                   curve(0, 0, 2, 0.5),
                   {0, kPiL},
                   {true, true},
                   1e-9L});
    {
        // 1e-9 further out, the circle pokes out: two crossings about t = 0,
        // 4.5e-5 either side, where F has a slope of only 1e-4: the
        // rounding of F (a few 1e-16) moves them by up to a few 1e-12.
        const Curve current = curve(0, 0, 3);
        const Curve stored = curve(2 + 1e-9, 0, 1);
        std::vector<Real> e = circleCrossings(current, stored);
        std::sort(e.begin(), e.end());
        all.push_back({"circle poking out by 1e-9", current, stored, e, {false, false}, 5e-12L});
    }
    all.push_back(
        {"circle 1e-9 short of touching", curve(0, 0, 3), curve(2 - 1e-9, 0, 1), {}, {}, 0});
    {
        // Same flatness and tilt: dividing y by the flatness makes two
        // circles, and the parameter angle is the polar angle there.
        const Curve current = curve(0, 0, 10, 0.5, 0);
        const Curve stored = curve(12, 1.5, 8, 0.5, 0);
        std::vector<Real> e = circleCrossings(curve(0, 0, 10), curve(12, 3, 8));
        std::sort(e.begin(), e.end());
        all.push_back({"ellipses of one shape", current, stored, e, {false, false}, 1e-13L});
    }
    all.push_back(
        {"ellipse far outside", curve(0, 0, 1, 0.5), curve(10, 0, 2, 0.3, 20), {}, {}, 0});
    return all;
}

TEST(ConicCrossings, FindsTheWorkedOutRoots) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.why);
        const ConicCrossings found = findConicCrossings(conicAlong(c.current, c.stored));
        EXPECT_FALSE(found.constant);
        ASSERT_EQ(found.count, static_cast<int>(c.expected.size()));
        for (int i = 0; i < found.count; ++i) {
            Real gap = std::fabs(found.at[i] - c.expected[i]);
            gap = std::min(gap, 2 * kPiL - gap);
            EXPECT_LE(static_cast<double>(gap), static_cast<double>(c.within)) << "root " << i;
            EXPECT_EQ(found.touching[i], c.touching[i]) << "root " << i;
            EXPECT_GE(found.at[i], 0.0);
            EXPECT_LT(found.at[i], 2 * 3.141592653589793);
        }
    }
}

TEST(ConicCrossings, ConcentricCurvesOfOneShapeHaveNoRoots) {
    const struct {
        Curve current, stored;
    } pairs[] = {
        {curve(5, 5, 2), curve(5, 5, 1)},
        {curve(5, 5, 2), curve(5, 5, 2, 1, 40)},
        {curve(0, 0, 2, 0.4, 10), curve(0, 0, 3, 0.4, 10)},
        {curve(0, 0, 2, 0.4, 10), curve(0, 0, 2, 0.4, 190)},
    };
    for (const auto& p : pairs) {
        const ConicCrossings found = findConicCrossings(conicAlong(p.current, p.stored));
        EXPECT_TRUE(found.constant);
        EXPECT_EQ(found.count, 0);
    }
}

// The value and slope of F agree with the implicit equation put together
// from the drawing's coordinates, and the slope with the value's change.
TEST(ConicCrossings, ValueIsTheCurrentCurvesEquationAlongTheStoredOne) {
    const Curve current = curve(1, -2, 3, 0.6, 25);
    const Curve stored = curve(2.5, 0.5, 2, 1.7, -70);
    const ConicAlong f = conicAlong(current, stored);
    long double k[5];
    f.coefficients(k);
    for (int i = 0; i < 24; ++i) {
        const Real t = i * kPiL / 12 + 0.1L;
        const Real T2 = stored.tilt * kPiL / 180;
        const Real lx = stored.radius * std::cos(t);
        const Real ly = stored.flatness * stored.radius * std::sin(t);
        const Real px = stored.x + lx * std::cos(T2) - ly * std::sin(T2) - current.x;
        const Real py = stored.y + lx * std::sin(T2) + ly * std::cos(T2) - current.y;
        const Real T1 = current.tilt * kPiL / 180;
        const Real u = (px * std::cos(T1) + py * std::sin(T1)) / current.radius;
        const Real v =
            (-px * std::sin(T1) + py * std::cos(T1)) / (current.flatness * current.radius);
        const Real F = u * u + v * v - 1;
        EXPECT_NEAR(f.value(static_cast<double>(t)), static_cast<double>(F), 1e-13);
        const Real series = k[0] + k[1] * std::cos(t) + k[2] * std::sin(t) +
                            k[3] * std::cos(2 * t) + k[4] * std::sin(2 * t);
        EXPECT_NEAR(static_cast<double>(series), static_cast<double>(F), 1e-13);
        const double h = 1e-6;
        const double td = static_cast<double>(t);
        EXPECT_NEAR(f.sample(td).slope, (f.value(td + h) - f.value(td - h)) / (2 * h), 1e-7);
    }
}

}  // namespace
}  // namespace discveil
