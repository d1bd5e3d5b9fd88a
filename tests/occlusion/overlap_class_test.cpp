// The overlap tests by semi-axes: tall ellipses judged by their true larger
// and smaller semi-axes, small pairs by a margin of their own size, and
// every other pair exactly as before.
#include "occlusion/overlap_class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "test_curves.h"

namespace discveil {
namespace {

using Real = long double;
constexpr Real kPiL = 3.141592653589793238462643383279502884L;

double distanceOf(const Curve& a, const Curve& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

Overlap classify(const Curve& current, const Curve& stored) {
    return classifyOverlap(current, stored, distanceOf(current, stored));
}

// The three tests as the rules state them, with the radius taken for the
// larger semi-axis and a margin of 0.00001.
Overlap byTheRadius(const Curve& current, const Curve& stored, double centreDistance) {
    const double d = centreDistance + 0.00001;
    if (d >= current.radius + stored.radius) return Overlap::Apart;
    if (stored.flatness * stored.radius - current.radius >= d) return Overlap::Enclosing;
    if (current.flatness * current.radius - stored.radius >= d) return Overlap::Inside;
    return Overlap::Crossing;
}

const char* nameOf(Overlap o) {
    switch (o) {
        case Overlap::Apart:
            return "apart";
        case Overlap::Enclosing:
            return "enclosing";
        case Overlap::Inside:
            return "inside";
        case Overlap::Crossing:
            return "crossing";
    }
    return "?";
}

// Tall ellipse 1 across and 3 along y (flatness 3) at the origin, and
// pairs whose true relation follows from the semi-axes 1 and 3.
TEST(OverlapClass, TallEllipsesAreJudgedByTheirTrueSemiAxes) {
    const Curve tall = curve(0, 0, 1, 3, 0);
    const struct {
        std::string why;
        Curve current, stored;
        Overlap expected;
    } cases[] = {
        // 1.5 lies between the semi-axes 1 and 3: the curves cross four
        // times (by the radius, the circle enclosed the ellipse).
        {"circle 1.5 under the tall ellipse on its centre", tall, curve(0, 0, 1.5),
         Overlap::Crossing},
        // The same sizes in the other order (by the radius, the ellipse
        // enclosed the circle).
        {"tall ellipse under a circle 2.5 on its centre", curve(0, 0, 2.5), tall,
         Overlap::Crossing},
        // 3.5 from the centre along the long axis, radius 1: the circle
        // reaches down to 2.5 < 3 (by the radius, apart: 3.5 >= 1 + 1).
        {"circle over the long end", tall, curve(0, 3.5, 1), Overlap::Crossing},
        // Within the short side: 0.8 + 0.5 > 1, crossing (by the radius,
        // inside: 3 - 0.5 >= 0.8).
        {"circle across the short side", tall, curve(0.8, 0, 0.5), Overlap::Crossing},
        // Beyond both larger semi-axes: 4.5 >= 3 + 1.
        {"circle beyond the long end", tall, curve(0, 4.5, 1), Overlap::Apart},
        // A circle of 3.5 around it: 3.5 - 3 = 0.5 >= 0.2 from the centre.
        {"tall ellipse inside a circle", curve(0.2, 0, 3.5), tall, Overlap::Inside},
        // A circle of 0.5 at 0.3: 1 - 0.5 = 0.5 >= 0.3.
        {"small circle inside the tall ellipse", tall, curve(0, 0.3, 0.5), Overlap::Inside},
        // Under a small circle of 0.5 the tall ellipse, whose smaller
        // semi-axis is 1, encloses it.
        {"tall ellipse enclosing a later small circle", curve(0, 0.3, 0.5), tall,
         Overlap::Enclosing},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(nameOf(classify(c.current, c.stored)), nameOf(c.expected)) << c.why;
    }
}

// Below size 1 the margin is 1e-5 of the pair's size: an overlap of a
// millionth of a unit between curves of a thousandth is a crossing.
TEST(OverlapClass, SmallPairsHaveAMarginOfTheirSize) {
    EXPECT_EQ(marginForSize(1e-3), 1e-8);
    EXPECT_EQ(marginForSize(0.5), 0.000005);
    for (double size : {1.0, 2.0, 1e6}) EXPECT_EQ(marginForSize(size), kOverlapMargin);
    // Non-positive or not-a-number sizes keep the plain margin.
    for (double size : {0.0, -1.0, std::nan("")}) EXPECT_EQ(marginForSize(size), kOverlapMargin);

    const struct {
        std::string why;
        Curve current, stored;
        Overlap expected;
    } cases[] = {
        // Overlap 5e-6: radius sum 2e-3, centres 1.995e-3 apart.
        {"shallow crossing of size 1e-3", curve(0.001995, 0, 0.001), curve(0, 0, 0.001),
         Overlap::Crossing},
        // 1e-9 short of touching from outside: apart within the margin 1e-8.
        {"pair of size 1e-3 touching within its margin", curve(0.001999999999, 0, 0.001),
         curve(0, 0, 0.001), Overlap::Apart},
        // Inside by 5e-6 of clearance: 1e-3 - 4.95e-4 >= 5e-6 + 1e-8.
        {"small circle inside with a clearance of 5e-6", curve(0, 0, 0.001),
         curve(0.000005, 0, 0.000495), Overlap::Inside},
        // The two circles of the issue: 1.2e-4 and 2.4e-4 through its centre.
        {"circle through the centre of a smaller one", curve(0.00024, 0, 0.00024),
         curve(0, 0, 0.00012), Overlap::Crossing},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(nameOf(classify(c.current, c.stored)), nameOf(c.expected)) << c.why;
    }
}

// Pairs of size 1 and above whose flatness is at most 1: the same answer
// as the tests by the radius, also on the ties the generator makes by
// placing centres at exactly the distance a test compares with.
TEST(OverlapClass, PairsOfSizeOneAndFlatnessUpToOneKeepEveryAnswer) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    int ties = 0;
    for (int n = 0; n < 200000; ++n) {
        const double scale = std::pow(10.0, 6 * unit(random));
        auto draw = [&] {
            return curve(0, 0, scale * (0.01 + unit(random)),
                         unit(random) < 0.3 ? 1 : 0.05 + 0.95 * unit(random), 360 * unit(random));
        };
        Curve current = draw();
        Curve stored = draw();
        if (pairSize(current, stored) < 1) continue;
        double d = scale * 2 * unit(random);
        switch (n % 4) {  // ties of each test
            case 0:
                d = current.radius + stored.radius - 0.00001;
                break;
            case 1:
                d = stored.flatness * stored.radius - current.radius - 0.00001;
                break;
            case 2:
                d = current.flatness * current.radius - stored.radius - 0.00001;
                break;
        }
        if (!(d >= 0)) continue;
        if (n % 4 != 3) ++ties;
        stored.x = d;
        EXPECT_EQ(classifyOverlap(current, stored, d), byTheRadius(current, stored, d))
            << "pair " << n;
    }
    EXPECT_GT(ties, 50000);
}

// Each answer other than crossing holds in truth: sampled densely, the
// stored curve lies wholly outside (apart), around (enclosing) or inside
// the current one, for random tall, flat and round curves of any size.
TEST(OverlapClass, EveryAnswerButCrossingHoldsOnTheCurves) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    auto inside = [](const Curve& cover, Real x, Real y) {
        const Real T = cover.tilt * kPiL / 180;
        const Real px = x - cover.x;
        const Real py = y - cover.y;
        const Real u = (px * std::cos(T) + py * std::sin(T)) / cover.radius;
        const Real v = (-px * std::sin(T) + py * std::cos(T)) /
                       (static_cast<Real>(cover.flatness) * cover.radius);
        return u * u + v * v - 1;
    };
    auto pointOf = [](const Curve& c, Real t, Real& x, Real& y) {
        const Real T = c.tilt * kPiL / 180;
        const Real u = c.radius * std::cos(t);
        const Real v = static_cast<Real>(c.flatness) * c.radius * std::sin(t);
        x = c.x + u * std::cos(T) - v * std::sin(T);
        y = c.y + u * std::sin(T) + v * std::cos(T);
    };
    int judged[4] = {};
    for (int n = 0; n < 6000; ++n) {
        const double scale = std::pow(10.0, -4 + 10 * unit(random));
        auto draw = [&] {
            const double f = unit(random);
            return curve(scale * (2 * unit(random) - 1), scale * (2 * unit(random) - 1),
                         scale * (0.05 + unit(random)), f < 0.2 ? 1 : 0.2 + 3 * unit(random),
                         360 * unit(random));
        };
        const Curve current = draw();
        const Curve stored = draw();
        const Overlap o = classify(current, stored);
        ++judged[static_cast<int>(o)];
        if (o == Overlap::Crossing) continue;
        for (int k = 0; k < 360; ++k) {
            Real x, y;
            const Real t = k * kPiL / 180;
            if (o == Overlap::Enclosing) {
                // Every point of the current curve inside the stored one.
                pointOf(current, t, x, y);
                ASSERT_LT(inside(stored, x, y), 0) << "pair " << n;
            } else {
                pointOf(stored, t, x, y);
                const Real F = inside(current, x, y);
                ASSERT_TRUE(o == Overlap::Apart ? F > 0 : F < 0) << nameOf(o) << ", pair " << n;
            }
        }
    }
    for (int k = 0; k < 4; ++k) EXPECT_GT(judged[k], 30) << nameOf(static_cast<Overlap>(k));
}

}  // namespace
}  // namespace discveil
