// The retry for crossed pairs that the numeric search could not cut.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "occlusion/overlap_pass.h"

namespace discveil {
namespace {

// The retry on its own, as the pass runs it before the check of every cut.
class RetryFixture : public ::testing::Test {
  protected:
    RetryFixture() { run.checkCuts = false; }
    int lay(double x, double y, double r, double flatness = 1, double tilt = 0) {
        run.circle = CurrentCircle{x, y, r, 0, 0, flatness, tilt};
        run.table.iCi_cnt += 1;
        return VORNAX(run, 0, 1);
    }
    StringSink work;
    StringSink out;
    discveil::Run run{work, out};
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
    const double phi = std::atan2(dy, dx) * 180 / PAI;
    const double alpha = std::acos(a / 8) * 180 / PAI;
    return {phi + alpha, phi - alpha + 360};
}

TEST_F(RetryFixture, CutsTwoCirclesAtTheirAnalyticCrossingsAtLargeScale) {
    for (double scale : {100.0, 1000.0, 10000.0}) {
        SCOPED_TRACE(scale);
        StringSink caseWork, caseOut;
        discveil::Run r{caseWork, caseOut};
        r.settings.isTest = 1;
        r.circle = CurrentCircle{12 * scale, 3 * scale, 8 * scale, 0, 0, 1, 0};
        r.table.iCi_cnt = 1;
        VORNAX(r, 0, 1);
        r.circle = CurrentCircle{0, 0, 10 * scale, 0, 0, 1, 0};
        r.table.iCi_cnt = 2;
        VORNAX(r, 1, 1);
        EXPECT_NE(caseWork.text.find("# retry aaa(0) circles\n# 1-3 len1min(0.0000000)"),
                  std::string::npos)
            << caseWork.text;
        EXPECT_NE(caseOut.text.find("# retry aaa(0) circles\n"), std::string::npos);
        // What stays visible of the stored circle runs from one crossing to the other.
        const StoredCrossings expected = analyticCrossings();
        EXPECT_NEAR(r.table.SK0[0], expected.first, 1e-9);
        EXPECT_NEAR(r.table.EK0[0], expected.second, 1e-9);
        EXPECT_EQ(r.table.CR0[0], 8 * scale);
    }
}

TEST_F(RetryFixture, MakesNoDifferenceWhereThePlainSearchCuts) {
    lay(12, 3, 8);
    lay(0, 0, 10);
    const double sk = run.table.SK0[0];
    const double ek = run.table.EK0[0];
    StringSink work2, out2;
    discveil::Run plain{work2, out2};
    plain.retryMissedCrossings = false;
    plain.checkCuts = false;
    plain.circle = CurrentCircle{12, 3, 8, 0, 0, 1, 0};
    plain.table.iCi_cnt = 1;
    VORNAX(plain, 0, 1);
    plain.circle = CurrentCircle{0, 0, 10, 0, 0, 1, 0};
    plain.table.iCi_cnt = 2;
    VORNAX(plain, 0, 1);
    EXPECT_EQ(plain.table.SK0[0], sk);
    EXPECT_EQ(plain.table.EK0[0], ek);
}

TEST_F(RetryFixture, HidesASmallerCircleTouchingTheCurrentOneFromInside) {
    // Touching at (0, 10): the search finds that one point and makes no cut.
    run.settings.isTest = 1;
    lay(0, 6, 4);
    lay(0, 0, 10);
    EXPECT_EQ(run.table.iCDEL[0], 1);
    EXPECT_NE(work.text.find("# retry aaa(0) inside\n"), std::string::npos);
}

TEST_F(RetryFixture, KeepsACircleThatALaterSmallerOneTouchesFromInside) {
    run.settings.isTest = 1;
    lay(0, 0, 10);
    lay(0, 6, 4);
    EXPECT_EQ(run.table.iCDEL[0], 0);
    EXPECT_EQ(work.text.find("# retry"), std::string::npos);
}

TEST_F(RetryFixture, SearchesEllipsesAgainAtAScaleTheSearchSees) {
    run.settings.isTest = 1;
    lay(1200, 300, 800, 0.75, 20);
    const std::string before = work.text;
    lay(0, 0, 1000);
    EXPECT_NE(work.text.find("# retry aaa(0) scale(0.010000000000)\n"), std::string::npos);
    EXPECT_LT(run.table.EK0[0], 720) << "the ellipse is cut";
}

TEST_F(RetryFixture, ARetryThatChangesNothingWritesNothing) {
    // Ratio below 1/120: the search sees no sample on the small ellipse, and
    // the rescaled search sees none either.
    run.settings.isTest = 1;
    lay(1000, 0, 5, 0.5);
    lay(0, 0, 1000);
    EXPECT_EQ(work.text.find("# retry"), std::string::npos);
    EXPECT_EQ(out.text.find("# retry"), std::string::npos);
}

}  // namespace
}  // namespace discveil
