// The conic root finder against answers worked out by hand or by the circle
// closed form, and against the plain inside test at many points.
#include "conic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ellipse_check.h"
#include "scenes.h"
#include "stack_check.h"

namespace geomcheck {
namespace {

constexpr Real kDeg = kPi / 180;

std::vector<Real> crossingsOf(const ConicRoots& r) {
    std::vector<Real> t;
    for (const ConicRoot& root : r.roots) {
        if (root.crossing) t.push_back(root.t);
    }
    return t;
}

// Every expected angle has one found root within `within`, and no root is
// left over.
void expectAngles(std::vector<Real> found, std::vector<Real> expected, Real within) {
    ASSERT_EQ(found.size(), expected.size());
    for (Real e : expected) {
        const auto nearest = std::min_element(found.begin(), found.end(), [&](Real a, Real b) {
            return std::fabs(angleDifference(a, e)) < std::fabs(angleDifference(b, e));
        });
        EXPECT_LT(static_cast<double>(std::fabs(angleDifference(*nearest, e))),
                  static_cast<double>(within))
            << "expected root " << static_cast<double>(e);
        found.erase(nearest);
    }
}

// ---------------------------------------------------------------- polynomials

struct PolynomialCase {
    const char* name;
    std::vector<Real> coefficients;  // ascending powers
    std::vector<Real> roots;
    std::vector<bool> touching;
};

class PolynomialRoots : public ::testing::TestWithParam<PolynomialCase> {};

TEST_P(PolynomialRoots, FromTheirFactors) {
    const PolynomialCase& k = GetParam();
    std::vector<bool> touching;
    const std::vector<Real> roots = polynomialRoots(k.coefficients, -100, 100, &touching);
    ASSERT_EQ(roots.size(), k.roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(roots[i]), static_cast<double>(k.roots[i]),
                    1e-15 * (1 + std::fabs(static_cast<double>(k.roots[i]))))
            << i;
        EXPECT_EQ(touching[i], k.touching[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Factors, PolynomialRoots,
    ::testing::Values(
        // (z − 1)(z − 2)(z − 3)(z − 4)
        PolynomialCase{
            "fourSimple", {24, -50, 35, -10, 1}, {1, 2, 3, 4}, {false, false, false, false}},
        // (z − 1)²(z + 2)(z − 5) = z⁴ − 5z³ − 3z² + 17z − 10
        PolynomialCase{"doubleRoot", {-10, 17, -3, -5, 1}, {-2, 1, 5}, {false, true, false}},
        // z⁴ + 1 and (z² + 1)(z² + 4): no real root
        PolynomialCase{"noneReal", {1, 0, 0, 0, 1}, {}, {}},
        PolynomialCase{"noneRealEither", {4, 0, 5, 0, 1}, {}, {}},
        // (z² − 1e-12)(z² + 1): two roots 2e-6 apart
        PolynomialCase{
            "closePair", {-1e-12L, 0, 1 - 1e-12L, 0, 1}, {-1e-6L, 1e-6L}, {false, false}},
        // (z − 3)(z² + 1), degree 3, and 2z − 1, degree 1
        PolynomialCase{"cubic", {-3, 1, -3, 1}, {3}, {false}},
        PolynomialCase{"line", {-1, 2}, {0.5L}, {false}},
        // A leading zero coefficient is no degree.
        PolynomialCase{"leadingZero", {-1, 2, 0, 0}, {0.5L}, {false}}),
    [](const ::testing::TestParamInfo<PolynomialCase>& info) {
        return std::string(info.param.name);
    });

// ---------------------------------------------------------------- circles

// Two circles (flatness 1, tilt 0): the parameter angle is the polar angle,
// and the crossings and the covered arc are those of the closed form.
TEST(ConicCircles, AgreeWithTheClosedForm) {
    Random random(31);
    int crossing = 0;
    for (int k = 0; k < 400; ++k) {
        const double scale = std::pow(10.0, random.below(5));
        const Circle a{scale * random.uniform(-3, 3), scale * random.uniform(-3, 3),
                       scale * random.uniform(0.05, 3)};
        const Circle b{scale * random.uniform(-3, 3), scale * random.uniform(-3, 3),
                       scale * random.uniform(0.05, 3)};
        const Curve ca{a.x, a.y, a.r, 1, 0};
        const Curve cb{b.x, b.y, b.r, 1, 0};
        SCOPED_TRACE(::testing::Message() << "pair " << k);
        // Near tangency both answers only carry the rounding of the input
        // to a square root; tangency has its own cases below.
        if (coverOf(a, b).kind == Cover::Crossing && crossingAngle(a, b) < 1e-4L) continue;
        expectAngles(crossingsOf(conicRoots(ca, cb)), crossingAngles(a, b), 1e-14L);
        const ArcSet exact = coveredArc(a, b);
        const ArcSet conic = conicCovered(ca, cb);
        EXPECT_LT(static_cast<double>(exact.symmetricDifference(conic).measure()), 1e-13);
        if (coverOf(a, b).kind == Cover::Crossing) ++crossing;
    }
    EXPECT_GT(crossing, 100);
}

// A circle with a tilt starts its parameter angle at the tilt: parameter t
// is polar angle t + tilt.
TEST(ConicCircles, TiltTurnsTheParameter) {
    const Circle a{18.241, 17.913, 11.697};
    const Circle b{12.358, 14.153, 17.547};
    for (double tilt : {0.0, 90.0, 120.0, -45.0}) {
        SCOPED_TRACE(tilt);
        std::vector<Real> expected;
        for (Real t : crossingAngles(a, b)) expected.push_back(normalizeAngle(t - tilt * kDeg));
        expectAngles(crossingsOf(conicRoots({a.x, a.y, a.r, 1, tilt}, {b.x, b.y, b.r, 1, 37})),
                     expected, 1e-15L);
    }
}

// ---------------------------------------------------------------- ellipses

// x = a cos t, y = b sin t against a concentric ellipse of semi-axes A
// along x and B along y: cos² t = (1 − b²/B²) / (a²/A² − b²/B²).
TEST(ConicEllipses, ConcentricWithTheSameAxes) {
    struct Case {
        double a, b, A, B;
    };
    for (const Case& k :
         {Case{2, 1, 1.5, 1.5}, Case{20, 5, 15, 8}, Case{4, 3, 5, 2.5}, Case{1, 0.4, 0.7, 0.9}}) {
        const Real cos2 = (1 - static_cast<Real>(k.b) * k.b / (static_cast<Real>(k.B) * k.B)) /
                          (static_cast<Real>(k.a) * k.a / (static_cast<Real>(k.A) * k.A) -
                           static_cast<Real>(k.b) * k.b / (static_cast<Real>(k.B) * k.B));
        ASSERT_GT(cos2, 0);
        ASSERT_LT(cos2, 1);
        const Real t = std::acos(std::sqrt(cos2));
        for (double tilt : {0.0, 33.0, 120.0}) {
            SCOPED_TRACE(::testing::Message()
                         << k.a << " " << k.b << " " << k.A << " " << k.B << " tilt " << tilt);
            const Curve c{1.5, -2.25, k.a, k.b / k.a, tilt};
            const Curve cover{1.5, -2.25, k.A, k.B / k.A, tilt};
            expectAngles(crossingsOf(conicRoots(c, cover)), {t, kPi - t, kPi + t, kTwoPi - t},
                         1e-14L);
            // Inside along x (t = 0) exactly when a < A.
            const ArcSet covered = conicCovered(c, cover);
            EXPECT_EQ(covered.contains(0), k.a < k.A);
            EXPECT_EQ(covered.contains(kPi / 2), k.b < k.B);
            const Real inX = 4 * t;  // the arcs about t = 0 and t = π
            EXPECT_NEAR(static_cast<double>(covered.measure()),
                        static_cast<double>(k.a < k.A ? inX : kTwoPi - inX), 1e-13);
        }
    }
}

// Congruent ellipses crossed at right angles: the point (2 cos t, sin t)
// lies on the upright one (semi-axes 1 along x, 2 along y) where
// 4 cos² t + sin² t / 4 = 1, cos² t = 1/5.
TEST(ConicEllipses, CrossedAtRightAngles) {
    const Real t = std::acos(1 / std::sqrt(5.0L));
    expectAngles(crossingsOf(conicRoots({0, 0, 2, 0.5, 0}, {0, 0, 2, 0.5, 90})),
                 {t, kPi - t, kPi + t, kTwoPi - t}, 1e-15L);
    const ArcSet covered = conicCovered({0, 0, 2, 0.5, 0}, {0, 0, 2, 0.5, 90});
    EXPECT_TRUE(covered.contains(kPi / 2));
    EXPECT_FALSE(covered.contains(0));
    EXPECT_NEAR(static_cast<double>(covered.measure()), static_cast<double>(2 * (kPi - 2 * t)),
                1e-15);
}

// Same flatness f and tilt: dividing the ellipses' own y by f makes both
// circles of the same radii, the parameter angle the polar angle about
// the scaled centre.
TEST(ConicEllipses, SameFlatnessAndTiltReduceToCircles) {
    Random random(47);
    int crossing = 0;
    for (int k = 0; k < 300; ++k) {
        const double scale = std::pow(10.0, random.below(5));
        const double flat = random.uniform(0.2, 0.98);
        const double tilt = random.uniform(-180, 180);
        const Curve c{scale * random.uniform(-2, 2), scale * random.uniform(-2, 2),
                      scale * random.uniform(0.1, 2), flat, tilt};
        const Curve cover{scale * random.uniform(-2, 2), scale * random.uniform(-2, 2),
                          scale * random.uniform(0.1, 2), flat, tilt};
        const Real T = static_cast<Real>(tilt) * kDeg;
        const Real dx = static_cast<Real>(c.x) - cover.x;
        const Real dy = static_cast<Real>(c.y) - cover.y;
        const Real ox = dx * std::cos(T) + dy * std::sin(T);
        const Real oy = -dx * std::sin(T) + dy * std::cos(T);
        // The scaled centre as doubles: the closed form takes circles of doubles.
        const Circle scaledC{static_cast<double>(ox), static_cast<double>(oy / flat), c.r};
        const Circle scaledCover{0, 0, cover.r};
        SCOPED_TRACE(::testing::Message() << "pair " << k);
        if (coverOf(scaledC, scaledCover).kind == Cover::Crossing &&
            crossingAngle(scaledC, scaledCover) < 1e-3L)
            continue;
        expectAngles(crossingsOf(conicRoots(c, cover)), crossingAngles(scaledC, scaledCover),
                     1e-12L);
        const ArcSet exact = coveredArc(scaledC, scaledCover);
        EXPECT_LT(static_cast<double>(exact.symmetricDifference(conicCovered(c, cover)).measure()),
                  1e-12);
        if (coverOf(scaledC, scaledCover).kind == Cover::Crossing) ++crossing;
    }
    EXPECT_GT(crossing, 60);
}

// ---------------------------------------------------------------- tangency

struct TouchCase {
    const char* name;
    Curve c;
    Curve cover;
    std::vector<Real> at;  // the touching points, parameter angles on c
    bool inside;           // c lies inside the cover
};

class Touching : public ::testing::TestWithParam<TouchCase> {};

TEST_P(Touching, GivesDoubleRootsAndNoPiece) {
    const TouchCase& k = GetParam();
    const ConicRoots r = conicRoots(k.c, k.cover);
    // Each touching point is one touching root, or at most a pair of
    // crossings a hair apart where rounding dips the value below zero.
    std::vector<Real> found;
    for (const ConicRoot& root : r.roots) found.push_back(root.t);
    for (Real at : k.at) {
        int near = 0;
        for (Real t : found) {
            if (std::fabs(angleDifference(t, at)) < 1e-8L) ++near;
        }
        EXPECT_GE(near, 1) << static_cast<double>(at);
        EXPECT_LE(near, 2) << static_cast<double>(at);
    }
    EXPECT_LE(found.size(), 2 * k.at.size());
    const ArcSet covered = conicCovered(k.c, k.cover);
    EXPECT_NEAR(static_cast<double>(covered.measure()),
                k.inside ? static_cast<double>(kTwoPi) : 0.0, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Touching,
    ::testing::Values(
        // Circle (3, 4) radius 5 touches the inside of the circle of radius
        // 10 at (6, 8), direction (3, 4)/5 from its centre.
        TouchCase{
            "circleInside", {3, 4, 5, 1, 0}, {0, 0, 10, 1, 0}, {std::atan2(4.0L, 3.0L)}, true},
        // The ellipse x = 2 cos t, y = sin t against the unit circle at
        // (3, 0): F = 3(cos t − 1)(cos t − 3), zero only at t = 0.
        TouchCase{"ellipseOutside", {0, 0, 2, 0.5, 0}, {3, 0, 1, 1, 0}, {0}, false},
        // The same ellipse in the circle of radius 2: F = 3(cos² t − 1)/4.
        TouchCase{"ellipseInside", {0, 0, 2, 0.5, 0}, {0, 0, 2, 1, 0}, {0, kPi}, true},
        // The circle of radius 1 in that ellipse: touching at the ends of
        // the short axis, F = −3 cos² t / 4 along the circle.
        TouchCase{
            "circleInEllipse", {0, 0, 1, 1, 0}, {0, 0, 2, 0.5, 0}, {kPi / 2, 3 * kPi / 2}, true},
        // Turned by 90 degrees, parameter 0 points up: touching at t = 0
        // (the point (0, 2)) on the circle x² + (y − 3)² = 1.
        TouchCase{"turnedEllipse", {0, 0, 2, 0.5, 90}, {0, 3, 1, 1, 0}, {0}, false}),
    [](const ::testing::TestParamInfo<TouchCase>& info) { return std::string(info.param.name); });

// A covered piece whose middle is a touching point. The ellipse
// x = 2 cos t, y = sin t against the circle of radius 1.5 about (0.5, 0):
// F = (3 cos t + 1)(cos t - 1) / 2.25, which touches 0 at t = 0 and
// crosses it at cos t = -1/3. The piece between the crossings that is
// covered has t = 0 right in its middle.
TEST(Touching, AtTheMiddleOfACoveredPiece) {
    const Curve ellipse{0, 0, 2, 0.5, 0};
    const Curve circle{0.5, 0, 1.5, 1, 0};
    const ArcSet covered = conicCovered(ellipse, circle);
    EXPECT_NEAR(static_cast<double>(covered.measure()), 2 * std::acos(-1.0 / 3), 1e-9);
    EXPECT_TRUE(covered.contains(kPi / 2));
    EXPECT_TRUE(covered.contains(3 * kPi / 2));
    EXPECT_FALSE(covered.contains(kPi));
}

// The same with a touching point the root finder does not see: an ellipse
// whose end meets the inside of a circle within rounding, crossed
// symmetrically at its other end (from a fuzz input).
TEST(Touching, UnseenAtTheMiddleOfACoveredPiece) {
    const Curve ellipse{12.053746224950345, 12, 9.9462237750496545, 0.57735026918962573, 0};
    const Curve circle{12.140516497563723, 12, 9.8594535024362759, 1, 0};
    const ArcSet covered = conicCovered(ellipse, circle);
    EXPECT_TRUE(covered.contains(kPi / 2));
    EXPECT_TRUE(covered.contains(3 * kPi / 2));
    EXPECT_FALSE(covered.contains(kPi));
    EXPECT_GT(static_cast<double>(covered.measure()), 1.8 * kPi);
}

// ---------------------------------------------------------------- pointwise

// Random pairs of every kind: the covered set says "inside" exactly where
// the cover's own implicit value at the curve's point, computed in world
// coordinates, is negative, away from the roots by more than rounding.
TEST(ConicPairs, AgreeWithThePlainInsideTestAtManyPoints) {
    Random random(53);
    int pieces = 0;
    for (int k = 0; k < 150; ++k) {
        const auto make = [&]() {
            Curve c{random.uniform(-3, 3), random.uniform(-3, 3), random.uniform(0.2, 3), 1, 0};
            if (random.below(3) > 0) {
                c.flat = random.uniform(0.2, 0.99);
                c.tilt = random.uniform(-180, 180);
            }
            return c;
        };
        const Curve c = make();
        const Curve cover = make();
        const ConicRoots r = conicRoots(c, cover);
        const ArcSet covered = conicCovered(c, cover);
        pieces += static_cast<int>(covered.components().size());
        for (const ConicRoot& root : r.roots) {
            EXPECT_LT(std::fabs(static_cast<double>(insideValue(cover, curvePoint(c, root.t)))),
                      1e-15)
                << "pair " << k;
        }
        for (int i = 0; i < 2000; ++i) {
            const Real t = kTwoPi * (i + random.uniform()) / 2000;
            const Real v = insideValue(cover, curvePoint(c, t));
            if (std::fabs(v) < 1e-15L) continue;
            ASSERT_EQ(covered.contains(t), v < 0)
                << "pair " << k << " at " << static_cast<double>(t);
        }
    }
    EXPECT_GT(pieces, 60);
}

// The pair of ellipses with four crossings: a dense scan of sign
// changes of the plain inside value counts them, and each lies at a root.
TEST(ConicPairs, FourCrossingsOfTiltedEllipses) {
    const Curve c{-2.934442802, -3.623735072, 10, 0.3, -78};
    const Curve cover{-0.623735072, -5.934442802, 10, 0.3, -12};
    const std::vector<Real> roots = crossingsOf(conicRoots(c, cover));
    std::vector<Real> changes;
    const int n = 1 << 18;
    Real previous = insideValue(cover, curvePoint(c, 0));
    for (int i = 1; i <= n; ++i) {
        const Real t = kTwoPi * i / n;
        const Real v = insideValue(cover, curvePoint(c, t));
        if ((v < 0) != (previous < 0)) changes.push_back(t - kPi / n);
        previous = v;
    }
    ASSERT_EQ(changes.size(), 4u);
    expectAngles(roots, changes, kPi / n);
}

// The pairs of generated scenes of every kind: the roots and the dense
// sampling give the same covered set, up to rounding, except for pieces
// shorter than a sample step that sampling can miss; there the plain
// inside test at the piece's middle sides with the roots.
TEST(ConicPairs, AgreeWithDenseSamplingOnScenes) {
    int pairs = 0;
    int covered = 0;
    for (SceneKind kind : kSceneKinds) {
        for (double size : {1.0, 100.0, 10000.0}) {
            Random random(61);
            for (int k = 0; k < 6; ++k) {
                const std::vector<Curve> curves = makeScene(kind, random, size).curves;
                for (std::size_t i = 0; i < curves.size(); ++i) {
                    for (std::size_t j = i + 1; j < curves.size(); ++j) {
                        const ArcSet conic = coveredParameters(curves[i], curves[j]);
                        const ArcSet sampled = sampledCoveredParameters(curves[i], curves[j]);
                        ++pairs;
                        covered += conic.isEmpty() ? 0 : 1;
                        for (const auto& piece : conic.symmetricDifference(sampled).components()) {
                            const Real length = piece.second - piece.first;
                            if (length < 1e-12L) continue;
                            EXPECT_LT(static_cast<double>(length),
                                      static_cast<double>(kTwoPi / 8192))
                                << sceneName(kind) << " " << size << " stack " << k;
                            const Real mid = (piece.first + piece.second) / 2;
                            EXPECT_EQ(conic.contains(mid),
                                      insideValue(curves[j], curvePoint(curves[i], mid)) < 0);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(pairs, 1000);
    EXPECT_GT(covered, pairs / 4);
}

// ---------------------------------------------------------------- short pieces

// Covered pieces shorter than the old sample step (2π/8192, 7.7e-4 rad),
// lying between two samples: the sampling path misses them, the roots do
// not, and their length is that of the closed form.
TEST(ConicPairs, FindShortPiecesThatSamplingMisses) {
    const Real step = kTwoPi / 8192;
    for (Real half : {2e-4L, 5e-5L, 1e-5L}) {
        SCOPED_TRACE(static_cast<double>(half));
        // A unit circle and a cover of radius 40 centred in the direction
        // φ = step/2 (midway between two samples) at the distance that makes
        // them cross at φ ± half: d² = 1 + R² − 2R·cos(π − ψ) with ψ the
        // cover's half angle, from sin ψ·R = sin(half).
        const Real R = 40;
        const Real psi = std::asin(std::sin(half) / R);
        const Real d = std::cos(half) + R * std::cos(psi);
        const Real phi = step / 2;
        const Circle unit{0, 0, 1};
        const Circle cover{static_cast<double>(d * std::cos(phi)),
                           static_cast<double>(d * std::sin(phi)), 40};
        const ArcSet exact = coveredArc(unit, cover);
        // The centre rounded to doubles moves the crossings by a hair.
        ASSERT_NEAR(static_cast<double>(exact.measure()), static_cast<double>(2 * half),
                    1e-4 * static_cast<double>(half));
        const Curve cu{0, 0, 1, 1, 0};
        const Curve cc{cover.x, cover.y, cover.r, 1, 0};
        EXPECT_TRUE(sampledCoveredParameters(cu, cc).isEmpty());
        const ArcSet conic = coveredParameters(cu, cc);
        // Near tangency both forms lose digits as 1/half: a change of the
        // values by one rounding moves the crossings by about that over half.
        EXPECT_LT(static_cast<double>(exact.symmetricDifference(conic).measure()),
                  static_cast<double>(1e-16L / half));
        // The same as ellipses of one flatness and tilt: the y axis of both
        // stretched by 1/0.4 in their own frame turned by 30 degrees.
        const Real T = 30 * kDeg;
        const Real ex = cover.x;
        const Real ey = cover.y * 0.4L;
        const Curve ec{static_cast<double>(ex * std::cos(T) - ey * std::sin(T)),
                       static_cast<double>(ex * std::sin(T) + ey * std::cos(T)), 40, 0.4, 30};
        const ArcSet flat = coveredParameters({0, 0, 1, 0.4, 30}, ec);
        EXPECT_NEAR(static_cast<double>(flat.measure()), static_cast<double>(2 * half),
                    1e-4 * static_cast<double>(half));
        EXPECT_TRUE(flat.contains(phi));
        EXPECT_TRUE(sampledCoveredParameters({0, 0, 1, 0.4, 30}, ec).isEmpty());
    }
}

}  // namespace
}  // namespace geomcheck
