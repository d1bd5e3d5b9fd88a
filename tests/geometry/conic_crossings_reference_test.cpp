// The engine's closed-form crossing solver against the long double conic
// reference: root count and position on random pairs, on pairs a hair from
// touching, and on concentric ones.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "conic.h"
#include "occlusion/check/conic_crossings.h"

namespace geomcheck {
namespace {

discveil::Curve engineCurve(const Curve& c) {
    discveil::Curve e;
    e.x = c.x;
    e.y = c.y;
    e.radius = c.r;
    e.flatness = c.flat;
    e.tilt = c.tilt;
    return e;
}

discveil::ConicCrossings solve(const Curve& current, const Curve& stored) {
    return discveil::findConicCrossings(
        discveil::conicAlong(engineCurve(current), engineCurve(stored)));
}

std::vector<Real> crossingRoots(const ConicRoots& r) {
    std::vector<Real> t;
    for (const ConicRoot& root : r.roots) {
        if (root.crossing) t.push_back(root.t);
    }
    return t;
}

std::vector<Real> crossingRoots(const discveil::ConicCrossings& r) {
    std::vector<Real> t;
    for (int i = 0; i < r.count; ++i) {
        if (!r.touching[i]) t.push_back(r.at[i]);
    }
    return t;
}

Real gapOf(Real a, Real b) { return std::fabs(angleDifference(a, b)); }

// Whether the reference's crossings are well apart and steep enough that
// double rounding cannot merge or split them.
bool wellConditioned(const Curve& current, const Curve& stored, const std::vector<Real>& roots) {
    for (std::size_t i = 0; i < roots.size(); ++i) {
        if (crossingSine(stored, current, roots[i]) < 1e-4L) return false;
        if (gapOf(roots[i], roots[(i + 1) % roots.size()]) < 1e-4L && roots.size() > 1)
            return false;
    }
    return true;
}

TEST(ConicCrossingsReference, RandomPairsMatchInCountAndPosition) {
    std::mt19937_64 random(19);
    std::uniform_real_distribution<double> unit(0, 1);
    int compared = 0;
    int withFour = 0;
    for (int n = 0; n < 20000; ++n) {
        const double scale = std::pow(10.0, -4 + 10 * unit(random));
        auto randomCurve = [&] {
            Curve c;
            c.x = scale * (4 * unit(random) - 2);
            c.y = scale * (4 * unit(random) - 2);
            c.r = scale * (0.2 + 2 * unit(random));
            c.flat = unit(random) < 0.2 ? 1 : 0.15 + 3 * unit(random);
            c.tilt = 360 * unit(random) - 180;
            return c;
        };
        const Curve current = randomCurve();
        const Curve stored = randomCurve();
        const std::vector<Real> expected = crossingRoots(conicRoots(stored, current));
        if (!wellConditioned(current, stored, expected)) continue;
        const std::vector<Real> found = crossingRoots(solve(current, stored));
        ++compared;
        if (expected.size() == 4) ++withFour;
        ASSERT_EQ(found.size(), expected.size()) << "pair " << n;
        for (std::size_t i = 0; i < found.size(); ++i) {
            // Found and expected are both sorted in [0, 2π).
            EXPECT_LT(static_cast<double>(gapOf(found[i], expected[i])), 1e-11) << "pair " << n;
        }
    }
    // The draw must have tried the cases it claims to.
    EXPECT_GT(compared, 15000);
    EXPECT_GT(withFour, 500);
}

// A circle inside an ellipse near its vertex, where the ellipse's
// curvature radius (b²/a = 0.5) exceeds the circle's 0.3: moved out by
// delta it crosses twice near the vertex, moved in it lies inside.
TEST(ConicCrossingsReference, NearTouchingPairsAreToldApart) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (double scale : {1e-4, 1e-2, 1.0, 1e3, 1e6}) {
        for (double delta : {1e-6, -1e-6, 1e-9, -1e-9}) {
            for (int n = 0; n < 20; ++n) {
                const double tilt = 360 * unit(random);
                const double T = tilt * 3.141592653589793 / 180;
                const double cx = scale * (unit(random) - 0.5);
                const double cy = scale * (unit(random) - 0.5);
                const double along = scale * (2 - 0.3 + delta);
                Curve current{cx, cy, 2 * scale, 0.5, tilt};
                Curve stored{cx + along * std::cos(T), cy + along * std::sin(T), 0.3 * scale, 1,
                             360 * unit(random)};
                const ConicRoots reference = conicRoots(stored, current);
                const std::vector<Real> expected = crossingRoots(reference);
                ASSERT_EQ(expected.size(), delta > 0 ? 2u : 0u) << "the reference itself";
                const std::vector<Real> found = crossingRoots(solve(current, stored));
                ASSERT_EQ(found.size(), expected.size())
                    << "scale " << scale << " delta " << delta << " n " << n;
                for (std::size_t i = 0; i < found.size(); ++i) {
                    // The crossings lie sqrt(delta) apart, where F has a
                    // slope of about sqrt(delta): its rounding moves them
                    // by a few 1e-16 / sqrt(delta).
                    EXPECT_LT(static_cast<double>(gapOf(found[i], expected[i])),
                              4e-15 / std::sqrt(std::fabs(delta)));
                }
            }
        }
    }
}

TEST(ConicCrossingsReference, ConcentricPairsCrossFourTimesOrNever) {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int n = 0; n < 2000; ++n) {
        const double scale = std::pow(10.0, -3 + 8 * unit(random));
        const Curve current{scale, -scale, scale * (0.5 + unit(random)), 0.2 + 2 * unit(random),
                            360 * unit(random)};
        Curve stored = current;
        stored.r = scale * (0.5 + unit(random));
        stored.flat = 0.2 + 2 * unit(random);
        stored.tilt = 360 * unit(random);
        const std::vector<Real> expected = crossingRoots(conicRoots(stored, current));
        ASSERT_TRUE(expected.size() == 0 || expected.size() == 4);
        if (!wellConditioned(current, stored, expected)) continue;
        const std::vector<Real> found = crossingRoots(solve(current, stored));
        ASSERT_EQ(found.size(), expected.size()) << "pair " << n;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_LT(static_cast<double>(gapOf(found[i], expected[i])), 1e-11) << "pair " << n;
        }
    }
}

}  // namespace
}  // namespace geomcheck
