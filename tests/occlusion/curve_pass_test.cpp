// One curve's pass over the arc table: where its pieces go, when the table
// takes them in, and where its trace lines go.
#include "occlusion/curve_pass.h"

#include <gtest/gtest.h>

#include "text/invariant.h"

namespace discveil {
namespace {

Curve arc(double x, double start, double end) { return Curve{x, 0, 5, 1, 0, start, end}; }

// A table of three stored entries and the current curve at entry 3.
class CurvePassFixture : public ::testing::Test {
  protected:
    CurvePassFixture() : trace(1, {work, out}) {
        for (int i = 0; i < 4; ++i) table.put(i, arc(i, kClosedStart, kClosedEnd));
        table.count = 3;
    }
    ArcTable table;
    StringSink work;
    StringSink out;
    Trace trace;
};

TEST_F(CurvePassFixture, TheCurrentCurveIsTheEntryTheCountNamedAtTheStart) {
    CurvePass pass(table, trace);
    EXPECT_EQ(pass.currentIndex(), 3);
    EXPECT_EQ(pass.current().x, 3);
    EXPECT_EQ(pass.current().end, kClosedEnd);
    EXPECT_EQ(pass.appended(), 0);
    EXPECT_EQ(pass.lastPieceIndex(), 3) << "before any piece, the current curve's entry";
}

TEST_F(CurvePassFixture, PiecesFollowTheCurrentCurveInOrderAndTheTableTakesThemInAtTheEnd) {
    CurvePass pass(table, trace);
    ASSERT_TRUE(pass.appendPiece(arc(10, 20, 30), false));
    ASSERT_TRUE(pass.appendPiece(arc(11, 40, 50), true));
    EXPECT_EQ(table.entry(4).x, 10);
    EXPECT_EQ(table.entry(4).start, 20);
    EXPECT_FALSE(table.hidden[4]);
    EXPECT_EQ(table.entry(5).x, 11);
    EXPECT_TRUE(table.hidden[5]) << "a piece carries the mark it is given";
    EXPECT_EQ(pass.appended(), 2);
    EXPECT_EQ(pass.lastPieceIndex(), 5);
    EXPECT_EQ(table.count, 3) << "the count stays until the pass ends";
    pass.finish();
    EXPECT_EQ(table.count, 6) << "three stored, the current curve, two pieces";
}

TEST_F(CurvePassFixture, DroppedPiecesAreNotTakenIn) {
    CurvePass pass(table, trace);
    pass.appendPiece(arc(10, 20, 30), false);
    pass.appendPiece(arc(11, 40, 50), false);
    pass.dropPiecesAfter(1);
    EXPECT_EQ(pass.lastPieceIndex(), 4);
    pass.appendPiece(arc(12, 60, 70), false);
    EXPECT_EQ(table.entry(5).x, 12) << "the next piece takes the dropped one's entry";
    pass.finish();
    EXPECT_EQ(table.count, 6);
}

TEST_F(CurvePassFixture, APieceBeyondTheCapacityIsRefused) {
    table.count = table.capacity() - 1;
    CurvePass pass(table, trace);
    if (kInvariantsChecked) {
        EXPECT_DEATH(pass.appendPiece(arc(10, 20, 30), false), "invariant");
        return;
    }
    EXPECT_FALSE(pass.appendPiece(arc(10, 20, 30), false));
    EXPECT_EQ(pass.appended(), 0);
    pass.finish();
    EXPECT_EQ(table.count, table.capacity());
}

TEST_F(CurvePassFixture, HeldLinesReachThePassTraceOnlyWhenReleased) {
    CurvePass pass(table, trace);
    pass.trace().print(TraceLine::ClipRemoved, "### r zero\n");
    {
        HeldPassTrace held(pass);
        pass.trace().print(TraceLine::ClipRemoved, "### held, dropped\n");
        EXPECT_EQ(work.text, "### r zero\n");
    }
    {
        HeldPassTrace held(pass);
        pass.trace().print(TraceLine::ClipRemoved, "### held, released\n");
        held.release();
    }
    pass.trace().print(TraceLine::ClipRemoved, "### after\n");
    EXPECT_EQ(work.text, "### r zero\n### held, released\n### after\n");
    EXPECT_EQ(&pass.trace(), &trace) << "the pass writes to its own trace again";
}

}  // namespace
}  // namespace discveil
