// The overlap pass: classification, limits and the growth of the arc table.
#include "occlusion/overlap_pass.h"

#include <gtest/gtest.h>

#include <string>

namespace discveil {
namespace {

// Lays a closed circle over the table, as circle intake does.
int layOn(discveil::Run& run, double x, double y, double r, double flatness = 1) {
    run.circle = CurrentCircle{x, y, r, 0, 0, flatness, 0};
    run.table.iCi_cnt += 1;
    return VORNAX(run, 0, 1);
}

class PassFixture : public ::testing::Test {
  protected:
    int lay(double x, double y, double r) { return layOn(run, x, y, r); }

    StringSink work;
    StringSink out;
    discveil::Run run{work, out};
};

struct ClassCase {
    const char* why;
    double storedR, storedFlatness;
    double x, y, r;  // current circle
    bool hidden;
    bool handedOver;
};

TEST_F(PassFixture, ClassifiesEachStoredCurveAgainstTheNewCircle) {
    const ClassCase cases[] = {
        {"touching from outside is apart", 10, 1, 20, 0, 10, false, false},
        {"overlap below the margin is apart", 10, 1, 19.999995, 0, 10, false, false},
        {"overlap above the margin crosses", 10, 1, 19.9999, 0, 10, false, true},
        {"small concentric stored circle is hidden", 5, 1, 0, 0, 10, true, false},
        {"large concentric stored circle encloses", 10, 1, 0, 0, 5, false, false},
        {"equal concentric circles cross", 10, 1, 0, 0, 10, false, true},
        {"clearance below the margin is not inside", 4, 1, 5.999995, 0, 10, false, true},
        {"clearance above the margin is inside", 4, 1, 5.9999, 0, 10, true, false},
        {"ellipse wider than the circle, thinner inside", 10, 0.5, 0, 0, 6, false, true},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.why);
        StringSink caseWork, caseOut;
        discveil::Run r{caseWork, caseOut};
        r.settings.isTest = 1;
        r.retryMissedCrossings = false;
        r.checkCuts = false;
        layOn(r, 0, 0, c.storedR, c.storedFlatness);
        layOn(r, c.x, c.y, c.r);
        EXPECT_EQ(r.table.iCDEL[0], c.hidden ? 1 : 0);
        EXPECT_EQ(caseWork.text.find("# j(0)") != std::string::npos, c.handedOver);
        EXPECT_EQ(r.table.CR0[1], c.r) << "the new circle is stored whole";
        EXPECT_EQ(r.table.SK0[1], 0);
        EXPECT_EQ(r.table.EK0[1], 720);
    }
}

TEST_F(PassFixture, RemovedEntriesAreComparedWithRadiusZero) {
    struct {
        double distance;
        int hidden;
    } const cases[] = {{3, 1}, {10, 0}};
    for (const auto& c : cases) {
        StringSink caseWork, caseOut;
        discveil::Run r{caseWork, caseOut};
        layOn(r, c.distance, 0, 4);
        r.table.CR0[0] = 0;
        layOn(r, 0, 0, 10);
        EXPECT_EQ(r.table.iCDEL[0], c.hidden) << "removed entry " << c.distance << " away";
    }
}

TEST_F(PassFixture, FirstCircleIsTakenWhateverTheCount) {
    run.table.iCi_cnt = 20;  // twenty arc records came first
    run.attributes.COLOR = 5;
    run.attributes.TYPE = 3;
    EXPECT_EQ(lay(0, 0, 1), 0);
    EXPECT_EQ(run.table.iCA, 1);
    EXPECT_EQ(run.attributes.COLORw, 5);
    EXPECT_EQ(run.attributes.TYPEw, 3);
    EXPECT_EQ(lay(50, 0, 1), 1);
    EXPECT_EQ(work.text,
              "h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0"
              "\x93\x78\x82\xF0\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(22)\n");
    EXPECT_EQ(run.table.iCA, 1) << "a refusal changes nothing";
}

TEST_F(PassFixture, CircleLimitRefusesTheSixteenthCircle) {
    for (int k = 0; k < 15; ++k) EXPECT_EQ(lay(100.0 * k, 0, 1), 0) << k;
    EXPECT_EQ(lay(5000, 0, 1), 1);
    EXPECT_NE(work.text.find("(16)\n"), std::string::npos);
    EXPECT_EQ(run.table.iCA, 15);
}

TEST_F(PassFixture, TableLimitIsTestedFirstAndPrintsTheEntryCount) {
    lay(0, 0, 1);
    run.table.iCA = 31;
    run.table.iCi_cnt = 40;
    EXPECT_EQ(lay(500, 0, 1), 1);
    EXPECT_NE(work.text.find("(31)\n"), std::string::npos);
    EXPECT_EQ(work.text.find("(41)"), std::string::npos);
}

TEST_F(PassFixture, PiecesFollowTheCurrentCircle) {
    // Entries 0 and 1: the radius-8 circle at (12, 3) as the arc from 100 to
    // 300; entry 2 far away. The radius-10 circle at (0, 0) hides the middle
    // of both arcs, from about 140.3 to 247.8, and splits each in two.
    ArcTable& t = run.table;
    for (int i = 0; i < 3; ++i) {
        t.CX0[i] = i < 2 ? 12 : 100;
        t.CY0[i] = i < 2 ? 3 : 0;
        t.CR0[i] = i < 2 ? 8 : 1;
        t.HP0[i] = 1;
        t.SK0[i] = i < 2 ? 100 : 0;
        t.EK0[i] = i < 2 ? 300 : 720;
    }
    t.iCA = 3;
    t.iCi_cnt = 3;
    EXPECT_EQ(lay(0, 0, 10), 0);
    EXPECT_EQ(t.iCA, 6);
    EXPECT_EQ(t.CR0[3], 10) << "the current circle is entry 3";
    EXPECT_EQ(t.EK0[3], 720);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(t.SK0[i], 247.795, 0.001) << i;
        EXPECT_EQ(t.EK0[i], 300) << i;
        EXPECT_NEAR(t.SK0[4 + i], 100, 1e-9) << "piece of entry " << i;
        EXPECT_NEAR(t.EK0[4 + i], 140.277, 0.001) << "piece of entry " << i;
        EXPECT_EQ(t.CX0[4 + i], 12);
    }
    EXPECT_EQ(t.EK0[2], 720) << "the far circle is untouched";
}

TEST_F(PassFixture, TraceLinesOfAPassWithoutCrossings) {
    run.settings.isTest = 1;
    lay(0, 0, 10);
    lay(30, 0, 5);
    EXPECT_EQ(work.text,
              "# ########################(1)##############\n"
              "# ########################iCA(1)##############CR(5.0)##########\n"
              "# ---CR(5) x(30.0)--Dr0[aaa](10) x(0.0)--aaa(0)--iCA(1)--CX0[iCA](30.00) "
              "SK0[iCA](0.00) clen(30.0)---\n"
              "# === roop end ===== aaa(1) ===CX0[1](30.00) SK0[1](0.00) === iCA(1) "
              "===f0(0)============\n"
              "# === end ===== aaa(1) ===CX0[1](30.00) SK0[1](0.00) === iCA(1) "
              "==================\n");
    EXPECT_EQ(out.text,
              "# ---CR(5) x(30.0)---Dr0[aaa](10) x(0.0)---aaa(0)---iCA(1)---CX0[iCA](30.00) "
              "SK0[iCA](0.00) ---\n"
              "# clen(30.00)  r01+r02(15.00)\n"
              "# === roop end ===== aaa(1) ===CX0[1](30.00) SK0[1](0.00) === iCA(1) ===f0(0)==\n");
}

TEST_F(PassFixture, LevelTwoWritesTheEntryLines) {
    run.settings.isTest = 2;
    run.table.iCi_cnt = 0;
    run.circle = CurrentCircle{1, 2, 3, 0, 0, 1, 0};
    run.table.iCi_cnt = 1;
    VORNAX(run, 7, 1);
    EXPECT_EQ(out.text,
              "\n# VORNAX --- jw_line_cnt<7>--iCi_cnt(1)--- \n"
              "# CX(1.0) CY(2.0) CR(3.0) SK(0.0) EK(0.0) HP(1.0) JK(0.0)\n"
              "#  en(1)\n");
    EXPECT_EQ(work.text, "# ########################(1)##############\n");
}

}  // namespace
}  // namespace discveil
