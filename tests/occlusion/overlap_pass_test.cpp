// The overlap pass: classification, limits and the growth of the arc table.
#include "occlusion/overlap_pass.h"

#include <gtest/gtest.h>

#include <string>

#include "laying.h"

namespace discveil {
namespace {

// Lays circles one after another through a Laying and checks what each new one does to the curves
// already in the table: hide them, cut them or leave them alone. The table shows the hidden flags
// and the arcs left over, and the trace text shows whether a pair reached the crossing search.
// Tests of the limits set the table's count or the number of circle records by hand before the
// next lay(), which raises that number by one before the pass sees it. The table reference is
// bound to a member of laying and so has to be declared after it.
class PassFixture : public ::testing::Test {
  protected:
    bool lay(double x, double y, double r) { return laying.lay(x, y, r); }
    Laying laying;
    ArcTable& table = laying.table;
};

// The stored curve lies at the origin. The margin of 0.00001 is added to the centre distance:
// 19.999995 becomes 20.000005, at least 10 + 10, so apart, while 19.9999 becomes 19.99991 and
// crosses. Likewise 5.9999 stays within the clearance 10 - 4 and 5.999995 does not.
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
        // Trace level 1 is needed, since the "# j(0)" line is the only sign here that a pair was
        // handed to the search.
        Laying r(1, searchOnly());
        r.lay(0, 0, c.storedR, c.storedFlatness);
        r.lay(c.x, c.y, c.r);
        EXPECT_EQ(r.table.hidden[0], c.hidden);
        EXPECT_EQ(r.work.text.find("# j(0)") != std::string::npos, c.handedOver);
        // A new circle lies over the earlier ones, so it keeps its full 0 to 720 even where it
        // crosses one or lies within one.
        EXPECT_EQ(r.table.entry(1).radius, c.r) << "the new circle is stored whole";
        EXPECT_EQ(r.table.entry(1).start, 0);
        EXPECT_EQ(r.table.entry(1).end, 720);
    }
}

TEST_F(PassFixture, RemovedEntriesAreComparedWithRadiusZero) {
    // With radius 0 the entry 3 away is inside, as 10 - 0 is at least 3.00001, and the one 10 away
    // is apart, as 10.00001 is at least 10 + 0.
    struct {
        double distance;
        bool hidden;
    } const cases[] = {{3, true}, {10, false}};
    for (const auto& c : cases) {
        Laying r;
        r.lay(c.distance, 0, 4);
        r.table.markRemoved(0);
        r.lay(0, 0, 10);
        EXPECT_EQ(r.table.hidden[0], c.hidden) << "removed entry " << c.distance << " away";
    }
}

TEST_F(PassFixture, FirstCircleIsTakenWhateverTheCount) {
    laying.circleRecords = 20;  // twenty arc records came first
    // This is record 21, far past the limit, but the table is still empty.
    EXPECT_TRUE(lay(0, 0, 1));
    EXPECT_EQ(table.count, 1);
    EXPECT_FALSE(lay(50, 0, 1));
    // The number at the end is the record count, 20 plus the two calls, and not the single entry
    // in the table.
    EXPECT_EQ(laying.work.text,
              "h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0"
              "\x93\x78\x82\xF0\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(22)\n");
    EXPECT_EQ(table.count, 1) << "a refusal changes nothing";
}

TEST_F(PassFixture, CircleLimitRefusesTheSixteenthCircle) {
    // Centres 100 apart with radius 1 never meet, so each call adds exactly one entry and no
    // pieces.
    for (int k = 0; k < 15; ++k) EXPECT_TRUE(lay(100.0 * k, 0, 1)) << k;
    EXPECT_FALSE(lay(5000, 0, 1));
    EXPECT_NE(laying.work.text.find("(16)\n"), std::string::npos);
    EXPECT_EQ(table.count, 15);
}

TEST_F(PassFixture, TableLimitIsTestedFirstAndPrintsTheEntryCount) {
    lay(0, 0, 1);
    // Only the count is raised, without filling the entries. Both limits are now exceeded, and the
    // message with 31 instead of 41 tells which one was tested first.
    table.count = 31;
    laying.circleRecords = 40;
    EXPECT_FALSE(lay(500, 0, 1));
    EXPECT_NE(laying.work.text.find("(31)\n"), std::string::npos);
    EXPECT_EQ(laying.work.text.find("(41)"), std::string::npos);
}

TEST_F(PassFixture, PiecesFollowTheCurrentCircle) {
    // Entries 0 and 1: the radius-8 circle at (12, 3) as the arc from 100 to
    // 300; entry 2 far away. The radius-10 circle at (0, 0) hides the middle
    // of both arcs, from about 140.3 to 247.8, and splits each in two.
    ArcTable& t = table;
    for (int i = 0; i < 3; ++i) {
        t.put(i, i < 2 ? Curve{12, 3, 8, 1, 0, 100, 300} : Curve{100, 0, 1, 1, 0, 0, 720});
    }
    t.count = 3;
    // Matches the three entries put in by hand; the next circle is then record 4, within the
    // circle limit.
    laying.circleRecords = 3;
    EXPECT_TRUE(lay(0, 0, 10));
    // Three entries, the current circle and one piece for each of the two split arcs. The original
    // entry keeps the upper part, 247.8 to 300, and the lower part, 100 to 140.3, goes behind the
    // current circle.
    EXPECT_EQ(t.count, 6);
    EXPECT_EQ(t.entry(3).radius, 10) << "the current circle is entry 3";
    EXPECT_EQ(t.entry(3).end, 720);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(t.entry(i).start, 247.795, 0.001) << i;
        EXPECT_EQ(t.entry(i).end, 300) << i;
        EXPECT_NEAR(t.entry(4 + i).start, 100, 1e-9) << "piece of entry " << i;
        EXPECT_NEAR(t.entry(4 + i).end, 140.277, 0.001) << "piece of entry " << i;
        EXPECT_EQ(t.entry(4 + i).x, 12);
    }
    EXPECT_EQ(t.entry(2).end, 720) << "the far circle is untouched";
}

TEST(OverlapPass, ACutThatLeavesAWholeTurnKeepsTheArcForm) {
    // An ellipse of flatness 1e-300 is a segment through the unit circle:
    // the circle's visible interval starts a few 1e-14 degrees above 0 and
    // ends at 0, and moving its start down a turn rounds to exactly -360.
    Laying r;
    r.lay(0, 0, 1);
    // The segment runs from x = -4 to 16 and so passes right through the circle stored before it.
    r.lay(6, 0, 10, 1e-300, 0);
    validateArcTable(r.table);  // aborts in checked builds if the form is broken
    const Curve circle = r.table.entry(0);
    EXPECT_FALSE(r.table.hidden[0]);
    EXPECT_GE(circle.end - circle.start, 360 - 1e-9) << "a segment covers nothing";
}

TEST(OverlapPass, TraceLinesOfAPassWithoutCrossings) {
    Laying laying(1);
    // At a distance of 30 against a radius sum of 15 the pair is apart, so the trace goes straight
    // from the comparison to the end of the loop.
    laying.lay(0, 0, 10);
    laying.lay(30, 0, 5);
    EXPECT_EQ(laying.work.text,
              "# ########################(1)##############\n"
              "# ########################iCA(1)##############CR(5.0)##########\n"
              "# ---CR(5) x(30.0)--Dr0[aaa](10) x(0.0)--aaa(0)--iCA(1)--CX0[iCA](30.00) "
              "SK0[iCA](0.00) clen(30.0)---\n"
              "# === roop end ===== aaa(1) ===CX0[1](30.00) SK0[1](0.00) === iCA(1) "
              "===f0(0)============\n"
              "# === end ===== aaa(1) ===CX0[1](30.00) SK0[1](0.00) === iCA(1) "
              "==================\n");
    EXPECT_EQ(laying.out.text,
              "# ---CR(5) x(30.0)---Dr0[aaa](10) x(0.0)---aaa(0)---iCA(1)---CX0[iCA](30.00) "
              "SK0[iCA](0.00) ---\n"
              "# clen(30.00)  r01+r02(15.00)\n"
              "# === roop end ===== aaa(1) ===CX0[1](30.00) SK0[1](0.00) === iCA(1) ===f0(0)==\n");
}

TEST(OverlapPass, LevelTwoWritesTheEntryLines) {
    Laying laying(2);
    // The 7 is the line index that comes back in the first trace line. SK and EK both read 0.0
    // because lay() passes a curve without start and end.
    laying.lay(1, 2, 3, 1, 0, 7);
    EXPECT_EQ(laying.out.text,
              "\n# VORNAX --- jw_line_cnt<7>--iCi_cnt(1)--- \n"
              "# CX(1.0) CY(2.0) CR(3.0) SK(0.0) EK(0.0) HP(1.0) JK(0.0)\n"
              "#  en(1)\n");
    EXPECT_EQ(laying.work.text, "# ########################(1)##############\n");
}

}  // namespace
}  // namespace discveil
