// One curve's pass over the arc table: where its pieces go, when the table
// takes them in, and where its trace lines go.
#include "occlusion/curve_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "test_curves.h"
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

// The pass's searches against a search of its own for every shape: the
// outcome kept for a shape must be exactly what that shape gives.
std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string describe(bool found, const Crossings& c) {
    if (!found) return "none";
    std::string text;
    for (const CrossingCandidate& e : c.entry) {
        text += std::to_string(bitsOf(e.onCurrent)) + "," + std::to_string(bitsOf(e.onStored)) +
                "," + std::to_string(bitsOf(e.distance)) + " ";
    }
    return text + std::to_string(c.validCount) + (c.firstValid ? "v" : "-");
}

// A trace at level 0, which writes nothing.
struct SilentTrace {
    StringSink work;
    StringSink out;
    Trace trace{0, {work, out}};
};

std::string searchedAlone(const Curve& current, const Curve& stored) {
    SilentTrace silent;
    Crossings c;
    const bool found = findCrossings(current, stored, SearchEvaluation::Fast, silent.trace, c);
    return describe(found, c);
}

std::string searchedInPass(CurvePass& pass, const Curve& stored) {
    Crossings c;
    const bool found = pass.searchCrossings(stored, SearchEvaluation::Fast, c);
    return describe(found, c);
}

// Shapes that differ from the first in one value the search reads each,
// and arcs of the first shape that differ only in their start and end.
std::vector<Curve> shapesNearOneAnother() {
    const Curve base{6, 1, 5, 1, 0, kClosedStart, kClosedEnd};
    std::vector<Curve> shapes{base};
    auto with = [&](auto change) {
        Curve c = base;
        change(c);
        shapes.push_back(c);
    };
    with([](Curve& c) { c.x = 6.000000001; });
    with([](Curve& c) { c.y = 1.25; });
    with([](Curve& c) { c.radius = 4.5; });
    with([](Curve& c) { c.flatness = 0.6; });
    with([](Curve& c) { c.tilt = 30; });
    with([](Curve& c) { c.tilt = -0.0; });  // the same angle, other bits
    with([](Curve& c) { c.start = 40, c.end = 300; });
    with([](Curve& c) { c.start = 300, c.end = 40; });
    with([](Curve& c) { c.radius = 0.02; });  // too small: no candidate
    return shapes;
}

// The pass of a circle of radius 5 at the origin, the first in its table.
class CurvePassSearch : public ::testing::Test {
  protected:
    static ArcTable& withCurrent(ArcTable& table) {
        table.put(0, curve(0, 0, 5));
        table.count = 0;
        return table;
    }
    ArcTable table;
    SilentTrace silent;
    CurvePass pass{withCurrent(table), silent.trace};
};

TEST_F(CurvePassSearch, EveryShapeGetsItsOwnOutcomeAndArcsOfOneShapeShareIt) {
    const std::vector<Curve> shapes = shapesNearOneAnother();
    // The fixture tells the shapes apart: each of the five values the
    // search reads gives another outcome than the base shape's.
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NE(searchedAlone(pass.current(), shapes[k]),
                  searchedAlone(pass.current(), shapes[0]))
            << "shape " << k;
    }
    // Searched twice over in two orders: once kept, then taken from the memo.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            const Curve& stored = round == 0 ? shapes[k] : shapes[shapes.size() - 1 - k];
            EXPECT_EQ(searchedInPass(pass, stored), searchedAlone(pass.current(), stored))
                << "round " << round << ", shape " << k;
        }
    }
}

TEST_F(CurvePassSearch, MoreShapesThanTheMemoHoldsAreEachRight) {
    std::vector<Curve> shapes;
    for (int k = 0; k < CrossingsMemo::kSlots + 9; ++k) shapes.push_back(curve(4 + 0.1 * k, 1, 5));
    for (int round = 0; round < 3; ++round) {
        for (const Curve& stored : shapes) {
            EXPECT_EQ(searchedInPass(pass, stored), searchedAlone(pass.current(), stored))
                << "round " << round << ", x " << stored.x;
        }
    }
}

TEST(CurvePassTracedSearch, WritesItsLinesEveryTime) {
    for (const int level : {1, 2, 3}) {
        ArcTable table;
        table.put(0, curve(0, 0, 5));
        table.count = 0;
        StringSink work;
        StringSink out;
        Trace trace(level, {work, out});
        CurvePass pass(table, trace);
        const Curve stored = curve(6, 1, 5);
        searchedInPass(pass, stored);
        const std::string workOnce = work.text;
        const std::string outOnce = out.text;
        ASSERT_NE(workOnce.find("# 1-3 len1min"), std::string::npos) << "level " << level;
        searchedInPass(pass, stored);
        EXPECT_EQ(work.text, workOnce + workOnce) << "level " << level;
        EXPECT_EQ(out.text, outOnce + outOnce) << "level " << level;
    }
}

}  // namespace
}  // namespace discveil
