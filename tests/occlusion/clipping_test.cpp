// Clipping of a stored arc to its visible interval.
#include "occlusion/clipping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace discveil {
namespace {

// One row of the table test: the stored arc and the visible interval that go in, then what entry 2
// and a possible piece must hold. Angles are in degrees, and an arc through 0 has a negative start
// or an end above 360.
struct ClipCase {
    const char* why;
    double sk, ek;      // stored entry 2
    // The start may be the larger number when the end is 0: the pair 100, 0 runs from 100 to the
    // full turn and comes back as -260, 0.
    double start, end;  // visible interval
    // For a removed entry these repeat sk and ek, since removal leaves the angles as they were.
    double sk2, ek2;    // entry 2 afterwards
    bool removed;
    // When false, pieceS and pieceE are not read.
    bool appended;  // a piece at entry 6
    double pieceS, pieceE;
};

// Entry 2 of a pass whose current curve is entry 5.
class ClipFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // With a count of 5 the current curve is entry 5 and pieces go behind it, so the first
        // piece of a pass lands in entry 6.
        table.count = 5;
        table.put(2, Curve{3, 4, 7, 0.5, 30});
    }
    // Clips entry 2 in a pass that has appended `appended` pieces before;
    // returns the pieces appended in the pass afterwards.
    int clip(double sk, double ek, double start, double end, int appended = 0, int traceLevel = 0) {
        // Only the angles are set here. A radius that an earlier clip brought to 0 stays 0 until
        // the test restores it.
        table.setAngles(2, sk, ek);
        Trace trace(traceLevel, {work, out});
        // A new pass counts its pieces from zero, so repeated clips write to entry 6 again.
        CurvePass pass(table, trace);
        // Blank pieces take entries 6 onwards and push the piece under test further back.
        for (int k = 0; k < appended; ++k) pass.appendPiece(Curve{}, false);
        const bool piece = clipToVisible(pass, 2, start, end);
        EXPECT_EQ(piece, pass.appended() > appended) << "the result says whether a piece came";
        return pass.appended();
    }
    // The table and both sinks keep their contents from one clip to the next within a test, which
    // is why the loops below reset entries 2 and 6 before each clip.
    ArcTable table;
    StringSink work;
    StringSink out;
};

// The expected angles are compared exactly, which works because whole degrees and whole turns
// added to them have no rounding in a double. The results also pin which turn an arc is given in:
// the split of -90..90 by 60..300 leaves 270..300 in entry 2, not -90..-60, and puts 60..90 in the
// piece.
TEST_F(ClipFixture, NarrowsSplitsOrRemovesTheStoredArc) {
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
        {"second piece starting at 0 is kept", -60, 30, 0, 350, 300, 350, false, true, 0, 30},
        {"piece from 0 a turn up", 0, 270, -240, 100, 120, 270, false, true, 0, 100},
        {"a touch a turn up brings nothing back", 0, 270, -270, 0, 90, 270, false, false, 0, 0},
        {"a touch a turn up alone leaves a zero-length arc", 0, 270, -30, 0, 0, 0, false, false, 0,
         0},
        {"an end shared a turn up keeps the arc", -90, 75, 0, 75, 0, 75, false, false, 0, 0},
        {"(start, 0) pair: the arc drawn once", -300, 30, 150, 0, -210, 0, false, false, 0, 0},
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
        // The row before may have removed the entry by setting its radius to 0.
        table.edit(2, [&](Curve& c) { c.radius = 7; });
        // The radius of -99 marks entry 6 as unwritten; a real piece would overwrite it with the
        // radius 7 of entry 2.
        table.put(6, Curve{3, 4, -99, 0.5, 30, -99, -99});
        const int appended = clip(c.sk, c.ek, c.start, c.end);
        EXPECT_EQ(appended, c.appended ? 1 : 0);
        EXPECT_EQ(table.entry(2).start, c.sk2);
        EXPECT_EQ(table.entry(2).end, c.ek2);
        // Removal shows only in the radius, as the angles do not change.
        EXPECT_EQ(table.entry(2).radius, c.removed ? 0 : 7);
        if (c.appended) {
            EXPECT_EQ(table.entry(6).start, c.pieceS);
            EXPECT_EQ(table.entry(6).end, c.pieceE);
        } else {
            EXPECT_EQ(table.entry(6).radius, -99) << "no piece may be written";
        }
    }
}

// Which half-degree steps of the curve an arc (start, end) in degrees covers.
std::vector<int> coveredSteps(double start, double end) {
    std::vector<int> steps;
    for (int k = 0; k < 720; ++k) {
        // Midpoints lie at 0.25, 0.75 and so on, never on a multiple of 15, so no step is in doubt
        // at an arc's end.
        const double mid = (k + 0.5) / 2;
        // The distance from the start going upwards, in [0, 360). The inner remainder can be
        // negative, hence the added turn. For the arc -90..90, the midpoint 300.25 gives 390.25,
        // then 30.25, which is below 180 and so covered.
        const double fromStart = std::fmod(std::fmod(mid - start, 360) + 360, 360);
        if (fromStart < end - start) steps.push_back(k);
    }
    return steps;
}

// Over a grid of stored arcs and visible intervals (in the form the cut
// check's replacement cuts take, ends on the grid so that every kind of tie
// occurs), clipping draws exactly the common part of the two, once.
TEST_F(ClipFixture, DrawsExactlyTheCommonPartAcrossAGrid) {
    int piecesFromZero = 0;
    for (int a = 0; a <= 360; a += 15) {
        for (int b = 0; b <= 360; b += 15) {
            // A start past the end goes down one turn, so 345 and 15 become the arc -15..15. Equal
            // ends give a zero-length arc, and 0 with 360 the whole turn.
            const double sk = a > b ? a - 360 : a;
            for (int c = 0; c <= 360; c += 15) {
                for (int d = 0; d <= 360; d += 15) {
                    const double start = c > d ? c - 360 : c;
                    const std::vector<int> stored = coveredSteps(sk, b);
                    const std::vector<int> visible = coveredSteps(start, d);
                    std::vector<int> common;
                    std::set_intersection(stored.begin(), stored.end(), visible.begin(),
                                          visible.end(), std::back_inserter(common));
                    table.edit(2, [&](Curve& c) { c.radius = 7; });
                    table.edit(6, [&](Curve& c) { c.radius = -99; });
                    const int appended = clip(sk, b, start, d);
                    std::vector<int> drawn;
                    // A removed entry still holds its old angles, so it must be left out by its
                    // radius.
                    if (table.entry(2).radius != 0) {
                        drawn = coveredSteps(table.entry(2).start, table.entry(2).end);
                    }
                    if (appended == 1) {
                        const std::vector<int> piece =
                            coveredSteps(table.entry(6).start, table.entry(6).end);
                        // Counted so that the test fails if the grid ever stops producing a piece
                        // that starts at 0.
                        if (table.entry(6).start == 0) ++piecesFromZero;
                        drawn.insert(drawn.end(), piece.begin(), piece.end());
                    }
                    // Sorted but not made unique: a step drawn by both entry 2 and the piece
                    // appears twice and fails the comparison.
                    std::sort(drawn.begin(), drawn.end());
                    ASSERT_EQ(drawn, common) << "stored (" << sk << ", " << b << ") visible ("
                                             << start << ", " << d << ")";
                }
            }
        }
    }
    EXPECT_GT(piecesFromZero, 0) << "the grid must reach pieces starting at 0";
}

TEST_F(ClipFixture, AppendedPieceCopiesTheCurveOfItsEntry) {
    table.hidden[2] = false;
    clip(-90, 90, 60, 300);
    const Curve piece = table.entry(6);
    EXPECT_EQ(piece.x, 3);
    EXPECT_EQ(piece.y, 4);
    EXPECT_EQ(piece.radius, 7);
    EXPECT_EQ(piece.flatness, 0.5);
    EXPECT_EQ(piece.tilt, 30);
    EXPECT_FALSE(table.hidden[6]);
    // The piece in entry 6 lies beyond the count; only the pass's own tally records it.
    EXPECT_EQ(table.count, 5) << "clipping never changes the count";
}

TEST_F(ClipFixture, PieceOfAHiddenEntryStaysHidden) {
    // A later circle covered the whole curve; no piece of it may reappear.
    table.hidden[2] = true;
    // The same split as in the copy test, so a piece is written and takes its flag from entry 2.
    clip(-90, 90, 60, 300);
    EXPECT_TRUE(table.hidden[6]);
}

TEST_F(ClipFixture, PiecesFollowTheRunningCount) {
    // Two blank pieces fill entries 6 and 7, so the split's piece is the third and lands in entry
    // 8.
    EXPECT_EQ(clip(-90, 90, 60, 300, 2), 3);
    EXPECT_EQ(table.entry(8).start, 60);
    EXPECT_EQ(table.entry(8).end, 90);
}

// The trace shows -60..30 moved up a turn to 300..390, while the entry keeps the angles it was
// stored with.
TEST_F(ClipFixture, SameIntervalIsNormalisedAndTraced) {
    clip(-60, 30, -60, 30, 0, 1);
    EXPECT_EQ(table.entry(2).start, -60);
    EXPECT_EQ(table.entry(2).end, 30);
    EXPECT_EQ(work.text,
              "# KSORT()  sta_0(300.00) end_0(390.00) start(300.00) end(390.00)\n"
              "## )))) same st(-60.00) en(30.00)\n");
    // At level 1 the second sink gets the KSORT line but not the detail line.
    EXPECT_EQ(out.text, "# KSORT()  sta_0(300.00) end_0(390.00) start(300.00) end(390.00)\n");
}

TEST_F(ClipFixture, TraceLinesOfASplitAndARemoval) {
    clip(-90, 90, 60, 300, 0, 1);
    // A slot printed as -1.00 holds no interval. The split fills two of the three, the second
    // ending at 450, which is 90 a turn up; the removal below fills none.
    EXPECT_EQ(work.text,
              "# KSORT()  sta_0(270.00) end_0(450.00) start(60.00) end(300.00)\n"
              "#      st1(270.00)en1(300.00)  st2(60.00)en2(450.00)  st3(-1.00)en3(-1.00)\n"
              "# ===== UP UP UP UP UP ====i(2)== iCA(5)+j(1)+ ===xi(3.00) st(60.00)==xj(3.00)\n");
    // The sink appends, so the lines of the split must go before those of the removal are
    // compared.
    work.text.clear();
    table.edit(2, [&](Curve& c) { c.radius = 7; });
    clip(10, 200, 250, 300, 0, 1);
    EXPECT_EQ(work.text,
              "# KSORT()  sta_0(10.00) end_0(200.00) start(250.00) end(300.00)\n"
              "#      st1(-1.00)en1(-1.00)  st2(-1.00)en2(-1.00)  st3(-1.00)en3(-1.00)\n"
              "### r zero\n");
}

TEST_F(ClipFixture, OnlyLevelOneWritesTheDetailLines) {
    clip(-90, 90, 60, 300, 0, 2);
    EXPECT_EQ(work.text, "# KSORT()  sta_0(270.00) end_0(450.00) start(60.00) end(300.00)\n");
}

}  // namespace
}  // namespace discveil
