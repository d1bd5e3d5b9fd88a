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
        EXPECT_NEAR(r.table.entry[0].start, expected.first, 1e-9);
        EXPECT_NEAR(r.table.entry[0].end, expected.second, 1e-9);
        EXPECT_EQ(r.table.entry[0].radius, 8 * scale);
    }
}

TEST_F(RetryFixture, MakesNoDifferenceWhereThePlainSearchCuts) {
    lay(12, 3, 8);
    lay(0, 0, 10);
    Laying plain(1, searchOnly());
    plain.lay(12, 3, 8);
    plain.lay(0, 0, 10);
    EXPECT_EQ(plain.table.entry[0].start, table.entry[0].start);
    EXPECT_EQ(plain.table.entry[0].end, table.entry[0].end);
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

TEST_F(RetryFixture, SearchesEllipsesAgainAtAScaleTheSearchSees) {
    lay(1200, 300, 800, 0.75, 20);
    lay(0, 0, 1000);
    EXPECT_NE(work.find("# retry aaa(0) scale(0.010000000000)\n"), std::string::npos);
    EXPECT_LT(table.entry[0].end, 720) << "the ellipse is cut";
}

TEST_F(RetryFixture, ARetryThatChangesNothingWritesNothing) {
    // Ratio below 1/120: the search sees no sample on the small ellipse, and
    // the rescaled search sees none either.
    lay(1000, 0, 5, 0.5);
    lay(0, 0, 1000);
    EXPECT_EQ(work.find("# retry"), std::string::npos);
    EXPECT_EQ(out.find("# retry"), std::string::npos);
}

}  // namespace
}  // namespace discveil
