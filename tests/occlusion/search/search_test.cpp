// The numeric search for the crossings of two outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "occlusion/angles.h"
#include "occlusion/cut_selection.h"
#include "occlusion/search/crossings.h"

namespace discveil {
namespace {

double deg(double radians) { return radians * 180 / kPi; }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Search {
    bool found = false;
    Crossings c;
    StringSink work;
    StringSink out;
};

void search(Search& s, const Curve& current, const Curve& stored, int traceLevel = 1) {
    Trace trace(traceLevel, {s.work, s.out});
    s.found = findCrossings(current, stored, SearchEvaluation::Fast, trace, s.c);
}

// Radius 10 at (0, 0) over radius 8 at (12, 3).
TEST(CrossSearch, FindsBothCrossingsOfTheWorkedPair) {
    Search s;
    search(s, {0, 0, 10, 1, 0}, {12, 3, 8, 1, 0});
    ASSERT_TRUE(s.found);
    EXPECT_TRUE(s.c.firstValid);
    EXPECT_EQ(s.c.validCount, 3);
    // Analytic crossings: 14.036 +- 40.183 degrees on the radius-10 circle.
    EXPECT_NEAR(deg(s.c.entry[0].onCurrent), 333.853, 0.01);
    EXPECT_NEAR(deg(s.c.entry[0].onStored), 247.795, 0.01);
    EXPECT_NEAR(deg(s.c.entry[1].onCurrent), 54.219, 0.01);
    EXPECT_NEAR(deg(s.c.entry[1].onStored), 140.277, 0.01);
    EXPECT_NEAR(deg(s.c.entry[2].onCurrent), 54.219, 0.01);
    EXPECT_NEAR(deg(s.c.entry[2].onStored), 140.277, 0.01);
    EXPECT_NEAR(s.c.entry[0].distance, 6.5e-6, 0.1e-6);
    EXPECT_NEAR(s.c.entry[1].distance, 4.2e-6, 0.1e-6);
    EXPECT_NEAR(s.c.entry[2].distance, 3.7e-6, 0.1e-6);
    // Entries 2 and 3 come from neighbouring coarse samples at one crossing.
    EXPECT_LT(std::fabs(s.c.entry[1].onCurrent - s.c.entry[2].onCurrent) +
                  std::fabs(s.c.entry[1].onStored - s.c.entry[2].onStored),
              1e-5);
}

TEST(CrossSearch, StageLinesShowTheStepsOfEachPass) {
    Search s;
    search(s, {0, 0, 10, 1, 0}, {12, 3, 8, 1, 0});
    const std::vector<std::string> lines = linesOf(s.work.text);
    // Pass 1 writes stages 0 to 7, pass 2 stages 0 to 8, pass 3 none; then
    // the three candidate lines.
    ASSERT_EQ(lines.size(), 8u + 9u + 3u);
    // Coarse counts 150 and 96: steps 2.4 and 3.75 degrees, a tenth in pass 1.
    EXPECT_EQ(lines[0],
              "# j(0) deg_a1(0.2400) deg_a2(0.3750)  div1(20) div2(20)  len21(36.00000000)");
    // Re-seeded counts 100 and 64: steps 3.6 and 5.625 degrees, a fifth in pass 2.
    EXPECT_EQ(lines[8],
              "# j(0) deg_a1(0.7200) deg_a2(1.1250)  div1(20) div2(20)  len21(36.00000000)");
    EXPECT_EQ(lines[16].rfind("# j(8) ", 0), 0u);
    EXPECT_EQ(lines[17].rfind("# 1-3 len1min(0.0000065) bp1(333.9) bbp1(247.8) ", 0), 0u);
    EXPECT_EQ(lines[19], "# 1-3 len3min(0.0000037) bp3(54.2) bbp3(140.3)  yuko123ka(3) ");
    EXPECT_EQ(s.out.text, "") << "level 1 writes nothing to standard output";
}

TEST(CrossSearch, LevelTwoAnnouncesTheEndOfTheCoarseScan) {
    Search s;
    search(s, {0, 0, 10, 1, 0}, {12, 3, 8, 1, 0}, 2);
    EXPECT_EQ(s.out.text, "# 1st scan end \n");
    Search quiet;
    search(quiet, {0, 0, 10, 1, 0}, {12, 3, 8, 1, 0}, 0);
    EXPECT_EQ(quiet.work.text, "");
    EXPECT_EQ(quiet.out.text, "");
    EXPECT_EQ(quiet.c.entry[1].distance, s.c.entry[1].distance)
        << "the trace level changes no result";
}

struct RatioCase {
    const char* why;
    double storedRadius;
    bool found;
    int passTwoStageLines;  // 9 when its grid works, 5 when it stops at stage 4
    int mostValid;
};

TEST(CrossSearch, SmallStoredCirclesAtTheEdgeOfTheSampleCounts) {
    const RatioCase cases[] = {
        // One coarse sample (a whole-turn step) and no re-seeded sample.
        {"ratio 1/100", 0.1, true, 5, 1},
        // Below 1/120: no coarse sample on the stored circle at all.
        {"ratio 1/200", 0.05, false, 0, 0},
    };
    for (const RatioCase& c : cases) {
        SCOPED_TRACE(c.why);
        Search s;
        // The small circle sits on the outline of the radius-10 circle.
        search(s, {0, 0, 10, 1, 0}, {10, 0, c.storedRadius, 1, 0}, 2);
        EXPECT_EQ(s.found, c.found);
        if (!c.found) {
            EXPECT_EQ(s.work.text, "");
            EXPECT_EQ(s.out.text, "") << "no scan-end line without a candidate";
            continue;
        }
        EXPECT_LE(s.c.validCount, c.mostValid);
        const std::vector<std::string> lines = linesOf(s.work.text);
        int stageLines = 0;
        for (const std::string& line : lines) stageLines += line.rfind("# j(", 0) == 0;
        EXPECT_EQ(stageLines - 8, c.passTwoStageLines);
        // The passes that found nothing keep the initial distance 2 x (10 + r).
        EXPECT_EQ(s.c.entry[1].distance, 2 * (10 + c.storedRadius));
        EXPECT_EQ(s.c.entry[2].distance, 2 * (10 + c.storedRadius));
    }
}

TEST(CrossSearch, RatioOneToEightyGivesWholeTurnStepsInTheLaterPasses) {
    Search s;
    search(s, {0, 0, 8, 1, 0}, {8, 0, 0.1, 1, 0});
    ASSERT_TRUE(s.found);
    const std::vector<std::string> lines = linesOf(s.work.text);
    // Pass 2 starts with 3.6 and 360 degrees, a fifth of them.
    EXPECT_EQ(lines[8].rfind("# j(0) deg_a1(0.7200) deg_a2(72.0000) ", 0), 0u) << lines[8];
}

TEST(CrossSearch, EqualRadiiGiveTheCurrentCircleTheLargerCount) {
    Search s;
    search(s, {0, 0, 5, 1, 0}, {6, 0, 5, 1, 0});
    ASSERT_TRUE(s.found);
    const std::vector<std::string> lines = linesOf(s.work.text);
    // 150 and 120 coarse samples, 100 and 80 in the re-seeded passes.
    EXPECT_EQ(lines[0].rfind("# j(0) deg_a1(0.2400) deg_a2(0.3000) ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[8].rfind("# j(0) deg_a1(0.7200) deg_a2(0.9000) ", 0), 0u) << lines[8];
}

TEST(CrossSearch, LargerStoredArcGetsTheLargerCount) {
    Search s;
    search(s, {12, 3, 8, 1, 0}, {0, 0, 10, 1, 0});
    ASSERT_TRUE(s.found);
    const std::vector<std::string> lines = linesOf(s.work.text);
    EXPECT_EQ(lines[0].rfind("# j(0) deg_a1(0.3750) deg_a2(0.2400) ", 0), 0u) << lines[0];
}

TEST(CrossSearch, MissesTheCrossingsOfTheWorkedPairAtOneHundredTimesItsSize) {
    // Absolute thresholds: at radius 1000 no refinement comes within 1e-5,
    // which is what the retry for missed crossings is for.
    Search s;
    search(s, {0, 0, 1000, 1, 0}, {1200, 300, 800, 1, 0});
    ASSERT_TRUE(s.found);
    EXPECT_FALSE(makesCut(s.c));
}

struct DegenerateCase {
    const char* why;
    Curve current;
    Curve stored;
};

TEST(CrossSearch, EndsOnDegenerateInput) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    const DegenerateCase cases[] = {
        {"removed entry", {0, 0, 10, 1, 0}, {3, 0, 0, 1, 0}},
        {"zero radii", {0, 0, 0, 1, 0}, {0, 0, 0, 1, 0}},
        {"NaN centre", {nan, 0, 10, 1, 0}, {3, 0, 5, 1, 0}},
        {"NaN radius", {0, 0, nan, 1, 0}, {3, 0, 5, 1, 0}},
        {"infinite radius", {0, 0, inf, 1, 0}, {3, 0, 5, 1, 0}},
        {"negative radii", {0, 0, -1e-300, 1, 0}, {3, 0, -1, 1, 0}},
        {"huge coordinates", {1e300, -1e300, 1e300, 1, 1e300}, {-1e300, 1e300, 1e300, 0.5, 7}},
    };
    for (const DegenerateCase& c : cases) {
        SCOPED_TRACE(c.why);
        Search s;
        search(s, c.current, c.stored);
        if (s.found) {
            EXPECT_LE(s.c.validCount, 3);
        }
    }
}

}  // namespace
}  // namespace discveil
