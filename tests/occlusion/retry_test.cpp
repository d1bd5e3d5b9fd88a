// The retry for crossed pairs that the numeric search could not cut.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "laying.h"
#include "occlusion/angles.h"

namespace discveil {
namespace {

// The retry on its own, as the pass runs it before the check of every cut.
class RetryFixture : public ::testing::Test {
  protected:
    bool lay(double x, double y, double r, double flatness = 1, double tilt = 0) {
        return laying.lay(x, y, r, flatness, tilt);
    }
    Laying laying{1, uncheckedCuts()};
    const ArcTable& table = laying.table;
    const std::string& work = laying.work.text;
    const std::string& out = laying.out.text;
};

// The crossings of the radius-8 circle at (12, 3) with the radius-10 circle
// at (0, 0), as parameter angles of the radius-8 circle in degrees.
struct StoredCrossings {
    double first;   // about -112.2
    double second;  // about 140.3, one turn up
};

StoredCrossings analyticCrossings() {
    const double dx = -12, dy = -3;  // from the stored centre to the current one
    const double d = std::sqrt(dx * dx + dy * dy);
    const double a = (d * d + 8 * 8 - 10 * 10) / (2 * d);
    const double phi = std::atan2(dy, dx) * 180 / kPi;
    const double alpha = std::acos(a / 8) * 180 / kPi;
    return {phi + alpha, phi - alpha + 360};
}

TEST_F(RetryFixture, CutsTwoCirclesAtTheirAnalyticCrossingsAtLargeScale) {
    for (double scale : {100.0, 1000.0, 10000.0}) {
        SCOPED_TRACE(scale);
        Laying r(1, uncheckedCuts());
        r.lay(12 * scale, 3 * scale, 8 * scale);
        r.lay(0, 0, 10 * scale);
        EXPECT_NE(r.work.text.find("# retry aaa(0) circles\n# 1-3 len1min(0.0000000)"),
                  std::string::npos)
            << r.work.text;
        EXPECT_NE(r.out.text.find("# retry aaa(0) circles\n"), std::string::npos);
        // What stays visible of the stored circle runs from one crossing to the other.
        const StoredCrossings expected = analyticCrossings();
        EXPECT_NEAR(r.table.entry(0).start, expected.first, 1e-9);
        EXPECT_NEAR(r.table.entry(0).end, expected.second, 1e-9);
        EXPECT_EQ(r.table.entry(0).radius, 8 * scale);
    }
}

TEST_F(RetryFixture, MakesNoDifferenceWhereThePlainSearchCuts) {
    lay(12, 3, 8);
    lay(0, 0, 10);
    Laying plain(1, searchOnly());
    plain.lay(12, 3, 8);
    plain.lay(0, 0, 10);
    EXPECT_EQ(plain.table.entry(0).start, table.entry(0).start);
    EXPECT_EQ(plain.table.entry(0).end, table.entry(0).end);
    EXPECT_EQ(plain.work.text, work);
}

TEST_F(RetryFixture, HidesASmallerCircleTouchingTheCurrentOneFromInside) {
    // Touching at (0, 10): the search finds that one point and makes no cut.
    lay(0, 6, 4);
    lay(0, 0, 10);
    EXPECT_TRUE(table.hidden[0]);
    EXPECT_NE(work.find("# retry aaa(0) inside\n"), std::string::npos);
}

TEST_F(RetryFixture, KeepsACircleThatALaterSmallerOneTouchesFromInside) {
    lay(0, 0, 10);
    lay(0, 6, 4);
    EXPECT_FALSE(table.hidden[0]);
    EXPECT_EQ(work.find("# retry"), std::string::npos);
}

TEST_F(RetryFixture, CutsEllipsesAtTheExactCrossings) {
    // An ellipse of 800 x 480, tilt 20, at (1200, 300) under a circle of
    // 1000 at the origin: the search at this size makes no cut. The ends
    // of the cut lie on the circle, to within 1e-9 of the size.
    lay(1200, 300, 800, 0.6, 20);
    lay(0, 0, 1000);
    EXPECT_NE(work.find("# retry aaa(0) conic(1)\n"), std::string::npos) << work;
    const Curve e = table.entry(0);
    ASSERT_LT(e.end, 720) << "the ellipse is cut";
    for (double end : {e.start, e.end}) {
        const long double t = end * 3.141592653589793238L / 180;
        const long double T = e.tilt * 3.141592653589793238L / 180;
        const long double u = e.radius * std::cos(t);
        const long double v = static_cast<long double>(e.flatness) * e.radius * std::sin(t);
        const long double x = e.x + u * std::cos(T) - v * std::sin(T);
        const long double y = e.y + u * std::sin(T) + v * std::cos(T);
        EXPECT_LT(std::fabs(std::sqrt(x * x + y * y) - 1000), 1e-9L * 1000) << "end " << end;
    }
}

TEST_F(RetryFixture, CutsWhatTheSearchCannotSee) {
    // Ratio below 1/120: the search sees no sample on the small ellipse
    // (5 x 2.5 across the circle's outline at x = 1000); the exact
    // crossings of the conic cut it.
    lay(1000, 0, 5, 0.5);
    lay(0, 0, 1000);
    EXPECT_NE(work.find("# retry aaa(0) conic(1)\n"), std::string::npos) << work;
    EXPECT_NE(out.find("# retry aaa(0) conic(1)\n"), std::string::npos);
    // On the circle, (1000 + 5c)² + (2.5s)² = 1000² with c = cos t gives
    // 18.75c² + 10000c + 6.25 = 0; the part outside runs from -t to t.
    const long double c = (-10000 + std::sqrt(1e8L - 4 * 18.75L * 6.25L)) / (2 * 18.75L);
    const double t = static_cast<double>(std::acos(c) * 180 / 3.141592653589793238L);
    EXPECT_NEAR(table.entry(0).start, -t, 1e-9);
    EXPECT_NEAR(table.entry(0).end, t, 1e-9);
}

TEST_F(RetryFixture, ARetryThatChangesNothingWritesNothing) {
    // A circle beside a tall ellipse (1 across, 3 along y): within the sum
    // of the larger semi-axes, so the pair is searched, but it lies
    // outside the ellipse all round: no cut and no line.
    lay(2.5, 0, 1);
    lay(0, 0, 1, 3);
    EXPECT_EQ(work.find("# retry"), std::string::npos);
    EXPECT_EQ(out.find("# retry"), std::string::npos);
    EXPECT_EQ(table.entry(0).end, kClosedEnd);
    EXPECT_FALSE(table.hidden[0]);
}

TEST_F(RetryFixture, HidesAnEllipseInsideAllRound) {
    // A circle of 0.5 at (0, 2) inside the tall ellipse: 2 is within the
    // long semi-axis 3 but not the short one, so the pair is searched; the
    // conic has no root and is negative all round.
    lay(0, 2, 0.5);
    lay(0, 0, 1, 3);
    EXPECT_NE(work.find("# retry aaa(0) inside\n"), std::string::npos) << work;
    EXPECT_TRUE(table.hidden[0]);
}

}  // namespace
}  // namespace discveil
