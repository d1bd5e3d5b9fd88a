// Clipping of a stored arc to its visible interval.
#include "occlusion/clipping.h"

#include <gtest/gtest.h>

namespace discveil {
namespace {

struct ClipCase {
    const char* why;
    double sk, ek;      // stored entry 2
    double start, end;  // visible interval
    double sk2, ek2;    // entry 2 afterwards
    bool removed;
    bool appended;  // a piece at entry 6
    double pieceS, pieceE;
};

class KsortFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        table.iCA = 5;
        table.CX0[2] = 3;
        table.CY0[2] = 4;
        table.CR0[2] = 7;
        table.HP0[2] = 0.5;
        table.JK0[2] = 30;
    }
    int clip(double sk, double ek, double start, double end, int f0 = 0, int isTest = 0) {
        table.SK0[2] = sk;
        table.EK0[2] = ek;
        return KSORT(table, start, end, 2, f0, isTest, sinks);
    }
    ArcTable table;
    StringSink work;
    StringSink out;
    Sinks sinks{work, out};
};

TEST_F(KsortFixture, NarrowsSplitsOrRemovesTheStoredArc) {
    const ClipCase cases[] = {
        {"closed entry, plain interval", 0, 720, 30, 200, 30, 200, false, false, 0, 0},
        {"closed entry, interval through 0", 0, 720, -100, 50, -100, 50, false, false, 0, 0},
        {"closed entry, (start, 0) pair", 0, 720, 100, 0, -260, 0, false, false, 0, 0},
        {"closed entry, whole turn stops being closed", 0, 720, 0, 360, 0, 360, false, false, 0, 0},
        {"interval inside the arc", 100, 200, 120, 150, 120, 150, false, false, 0, 0},
        {"interval over the arc's end", 100, 200, 150, 250, 150, 200, false, false, 0, 0},
        {"interval found one turn up", 100, 200, -90, 150, 100, 150, false, false, 0, 0},
        {"split in two", -90, 90, 60, 300, 270, 300, false, true, 60, 90},
        {"split with a piece from 1", -60, 30, 1, 350, 300, 350, false, true, 1, 30},
        {"second piece starting at 0 is dropped", -60, 30, 0, 350, 300, 350, false, false, 0, 0},
        {"both through 0", -90, 90, -30, 120, -30, 90, false, false, 0, 0},
        {"no overlap removes", 10, 200, 250, 300, 10, 200, true, false, 0, 0},
        {"touch at the end removes", 100, 200, 200, 300, 100, 200, true, false, 0, 0},
        {"touch at the start removes", 100, 200, 50, 100, 100, 200, true, false, 0, 0},
        {"touch at both ends leaves a zero-length arc", 30, 60, -300, 30, 30, 30, false, false, 0,
         0},
        {"(start, 0) pair against an arc", 10, 200, 300, 0, -60, 0, false, false, 0, 0},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.why);
        table.CR0[2] = 7;
        table.SK0[6] = table.EK0[6] = table.CR0[6] = -99;
        const int f0 = clip(c.sk, c.ek, c.start, c.end);
        EXPECT_EQ(f0, c.appended ? 1 : 0);
        EXPECT_EQ(table.SK0[2], c.sk2);
        EXPECT_EQ(table.EK0[2], c.ek2);
        EXPECT_EQ(table.CR0[2], c.removed ? 0 : 7);
        if (c.appended) {
            EXPECT_EQ(table.SK0[6], c.pieceS);
            EXPECT_EQ(table.EK0[6], c.pieceE);
        } else {
            EXPECT_EQ(table.CR0[6], -99) << "no piece may be written";
        }
    }
}

TEST_F(KsortFixture, AppendedPieceCopiesTheCurveOfItsEntry) {
    table.iCDEL[2] = 0;
    clip(-90, 90, 60, 300);
    EXPECT_EQ(table.CX0[6], 3);
    EXPECT_EQ(table.CY0[6], 4);
    EXPECT_EQ(table.CR0[6], 7);
    EXPECT_EQ(table.HP0[6], 0.5);
    EXPECT_EQ(table.JK0[6], 30);
    EXPECT_EQ(table.iCDEL[6], 0);
    EXPECT_EQ(table.iCA, 5) << "clipping never changes the count";
}

TEST_F(KsortFixture, PieceOfAHiddenEntryStaysHidden) {
    // A later circle covered the whole curve; no piece of it may reappear.
    table.iCDEL[2] = 1;
    clip(-90, 90, 60, 300);
    EXPECT_EQ(table.iCDEL[6], 1);
}

TEST_F(KsortFixture, PiecesFollowTheRunningCount) {
    const int f0 = clip(-90, 90, 60, 300, 2);
    EXPECT_EQ(f0, 3);
    EXPECT_EQ(table.SK0[8], 60);
    EXPECT_EQ(table.EK0[8], 90);
}

TEST_F(KsortFixture, SameIntervalIsNormalisedAndTraced) {
    clip(-60, 30, -60, 30, 0, 1);
    EXPECT_EQ(table.SK0[2], -60);
    EXPECT_EQ(table.EK0[2], 30);
    EXPECT_EQ(work.text,
              "# KSORT()  sta_0(300.00) end_0(390.00) start(300.00) end(390.00)\n"
              "## )))) same st(-60.00) en(30.00)\n");
    EXPECT_EQ(out.text, "# KSORT()  sta_0(300.00) end_0(390.00) start(300.00) end(390.00)\n");
}

TEST_F(KsortFixture, TraceLinesOfASplitAndARemoval) {
    clip(-90, 90, 60, 300, 0, 1);
    EXPECT_EQ(work.text,
              "# KSORT()  sta_0(270.00) end_0(450.00) start(60.00) end(300.00)\n"
              "#      st1(270.00)en1(300.00)  st2(60.00)en2(450.00)  st3(-1.00)en3(-1.00)\n"
              "# ===== UP UP UP UP UP ====i(2)== iCA(5)+j(1)+ ===xi(3.00) st(60.00)==xj(3.00)\n");
    work.text.clear();
    table.CR0[2] = 7;
    clip(10, 200, 250, 300, 0, 1);
    EXPECT_EQ(work.text,
              "# KSORT()  sta_0(10.00) end_0(200.00) start(250.00) end(300.00)\n"
              "#      st1(-1.00)en1(-1.00)  st2(-1.00)en2(-1.00)  st3(-1.00)en3(-1.00)\n"
              "### r zero\n");
}

TEST_F(KsortFixture, OnlyLevelOneWritesTheDetailLines) {
    clip(-90, 90, 60, 300, 0, 2);
    EXPECT_EQ(work.text, "# KSORT()  sta_0(270.00) end_0(450.00) start(60.00) end(300.00)\n");
}

}  // namespace
}  // namespace discveil
