// The arc table: its capacity, the forms of its entries and how they are
// kept (one shape per curve, shared by the pieces cut from it).
#include "occlusion/arc_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "text/invariant.h"

namespace discveil {
namespace {

// The limits give 88: 29 stored entries and the current circle make 30, and two pieces for each of
// the 29 arcs add 58. A change to either pass limit has to show up here as a changed sum.
TEST(ArcTable, HoldsTheLargestTableThePassLimitsAllow) {
    // A pass over 29 stored entries stores the current circle and may append
    // two pieces per stored arc.
    EXPECT_EQ(kArcCapacity, 88);
    const ArcTable table;
    EXPECT_EQ(table.capacity(), 30 + 2 * 29);
}

TEST(ArcTable, MakesRoomForEveryEntryBelowItsCapacity) {
    ArcTable table;
    EXPECT_TRUE(table.makeRoomFor(0));
    // The argument is an entry's index, not a count, so the highest one accepted is one below the
    // capacity: 87 for a table of 88.
    EXPECT_TRUE(table.makeRoomFor(table.capacity() - 1));
}

TEST(ArcTable, RefusesAnEntryBeyondItsCapacityLoudlyWhereInvariantsAreChecked) {
    ArcTable table;
    // Where invariants are checked, a refusal ends the process with a message that contains
    // "invariant", hence the death test. Elsewhere the caller gets false and must not write the
    // entry; a negative index is refused the same way.
    if (kInvariantsChecked) {
        EXPECT_DEATH(table.makeRoomFor(table.capacity()), "invariant");
    } else {
        EXPECT_FALSE(table.makeRoomFor(table.capacity()));
        EXPECT_FALSE(table.makeRoomFor(-1));
    }
}

TEST(ArcTable, TellsClosedRemovedAndArcEntriesApart) {
    ArcTable table;
    table.put(0, Curve{0, 0, 5, 1, 0, kClosedStart, kClosedEnd});
    table.put(1, Curve{0, 0, 5, 1, 0, 0, 360});  // a whole turn, but an arc
    table.put(2, Curve{0, 0, 0, 1, 0, kClosedStart, kClosedEnd});
    table.count = 3;
    EXPECT_TRUE(table.isClosed(0));
    EXPECT_FALSE(table.isClosed(1));
    EXPECT_FALSE(table.isRemoved(0));
    EXPECT_TRUE(table.isRemoved(2)) << "a removed entry keeps its angles";
    // Closed is told by the exact angle pair 0 and 720, not by the length of the span: 0 to 360 is
    // an arc, and so is a pair with either angle half a degree off.
    EXPECT_TRUE(isClosedEntry(Curve{1, 2, 3, 1, 0, 0, 720}));
    EXPECT_FALSE(isClosedEntry(Curve{1, 2, 3, 1, 0, 0, 719.5}));
    EXPECT_FALSE(isClosedEntry(Curve{1, 2, 3, 1, 0, 0.5, 720}));
}

// Comparing bytes separates -0 from 0 and lets a NaN equal itself; == would get both wrong for
// these tests.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every field of two curves, bit for bit.
void expectSameCurve(const Curve& got, const Curve& want, const char* why) {
    EXPECT_TRUE(sameBits(got.x, want.x)) << why << ": x " << got.x;
    EXPECT_TRUE(sameBits(got.y, want.y)) << why << ": y " << got.y;
    EXPECT_TRUE(sameBits(got.radius, want.radius)) << why << ": radius " << got.radius;
    EXPECT_TRUE(sameBits(got.flatness, want.flatness)) << why << ": flatness " << got.flatness;
    EXPECT_TRUE(sameBits(got.tilt, want.tilt)) << why << ": tilt " << got.tilt;
    EXPECT_TRUE(sameBits(got.start, want.start)) << why << ": start " << got.start;
    EXPECT_TRUE(sameBits(got.end, want.end)) << why << ": end " << got.end;
    EXPECT_EQ(got.attributeSet, want.attributeSet) << why;
}

// The curve comes in by value, so a shared constant such as kEllipse can be passed and stays as it
// is.
Curve withAngles(Curve c, double start, double end) {
    c.start = start;
    c.end = end;
    return c;
}

// Flatness, tilt and attribute set all differ from a plain circle's 1, 0 and 0, so a field lost in
// storage shows. The two zero angles are filled in through withAngles.
const Curve kEllipse{3.5, -2.25, 7, 0.5, 30, 0, 0, 4};

TEST(ArcTable, PiecesShareTheirCurveAndDifferOnlyInAnglesAndMarks) {
    ArcTable table;
    table.putClosed(0, table.addCurve(kEllipse));
    table.putPiece(1, 0, -40, 15, true);
    // A piece's angles are its own and are not clipped to its source: 100 to 200 lies wholly
    // outside the -40 to 15 of entry 1. From the source it takes only the curve.
    table.putPiece(2, 1, 100, 200, false);  // a piece of a piece
    table.count = 3;
    EXPECT_EQ(table.store().size(), 1) << "one curve, however often it is cut";
    EXPECT_EQ(table.curveOf(1), table.curveOf(0));
    EXPECT_EQ(table.curveOf(2), table.curveOf(0));
    expectSameCurve(table.entry(0), withAngles(kEllipse, kClosedStart, kClosedEnd), "closed");
    expectSameCurve(table.entry(1), withAngles(kEllipse, -40, 15), "piece");
    expectSameCurve(table.entry(2), withAngles(kEllipse, 100, 200), "piece of a piece");
    EXPECT_TRUE(table.hidden[1]);
    EXPECT_FALSE(table.hidden[2]);

    // Angles belong to the entry and the shape to the shared curve, so clipping the source after
    // it was cut must not move its pieces.
    table.setAngles(0, 10, 20);
    expectSameCurve(table.entry(0), withAngles(kEllipse, 10, 20), "clipped");
    EXPECT_FALSE(table.isClosed(0));
    expectSameCurve(table.entry(1), withAngles(kEllipse, -40, 15), "its piece untouched");
}

TEST(ArcTable, ARemovedEntryReadsRadiusZeroAndKeepsEverythingElse) {
    ArcTable table;
    table.putClosed(0, table.addCurve(kEllipse));
    table.putPiece(1, 0, 30, 60, false);
    table.count = 2;
    // The radius can't be cleared in the shared curve, as that would remove entry 0 too. The entry
    // carries the mark, and entry() reports radius 0 because of it.
    table.markRemoved(1);
    EXPECT_TRUE(table.isRemoved(1));
    EXPECT_FALSE(table.isRemoved(0)) << "the mark is the entry's, not its curve's";
    Curve removed = withAngles(kEllipse, 30, 60);
    removed.radius = 0;
    expectSameCurve(table.entry(1), removed, "removed");
    EXPECT_TRUE(sameBits(table.entry(1).radius, 0.0)) << "+0, as a cleared radius";
    expectSameCurve(table.shapeOf(1), kEllipse, "its curve's shape");
    // A curve of radius 0 reads as removed without the mark, as before.
    table.putClosed(2, table.addCurve(Curve{1, 1, 0, 1, 0}));
    table.count = 3;
    EXPECT_TRUE(table.isRemoved(2));
}

TEST(ArcTable, AnUndoPutsBackAnEntryWithItsMarks) {
    ArcTable table;
    table.putClosed(0, table.addCurve(kEllipse));
    table.hidden[0] = true;
    table.count = 1;
    // The copy has to be taken before the changes. It covers the angles, the removed mark and the
    // hidden flag; hidden starts as true so that a restore that forgot it would leave false
    // behind.
    const ArcTable::Saved saved = table.saved(0);
    table.setAngles(0, 5, 6);
    table.markRemoved(0);
    table.hidden[0] = false;
    table.restore(0, saved);
    expectSameCurve(table.entry(0), withAngles(kEllipse, kClosedStart, kClosedEnd), "put back");
    EXPECT_FALSE(table.isRemoved(0));
    EXPECT_TRUE(table.hidden[0]);
}

TEST(ArcTable, KeepsShapesBitForBitAndFlatnessAndTiltOnlyForEllipses) {
    // Circles need no slot for flatness and tilt; a tilt of -0, a flatness
    // a hair off 1 or a negative attribute set do, and read back as stored.
    CurveStore store;
    // Attribute sets 0 to 3 on a circle still need no ellipse slot. Ids count up from 0, so the
    // last circle is 2999, with set 2999 % 4 = 3.
    for (int k = 0; k < 3000; ++k) store.add(Curve{1.0 * k, 2, 3, 1, 0, 0, 0, k % 4});
    EXPECT_EQ(store.ellipses(), 0);
    const Curve odd[] = {{0, 0, 3, 1, -0.0},
                         {0, 0, 3, std::nextafter(1.0, 2.0), 0},
                         {0, 0, 3, 1, 0, 0, 0, -1},
                         {1, 2, 3, 0.5, 45, 0, 0, 7}};
    CurveStore::Id ids[4];
    for (int k = 0; k < 4; ++k) ids[k] = store.add(odd[k]);
    EXPECT_EQ(store.ellipses(), 4);
    for (int k = 0; k < 4; ++k) expectSameCurve(store.shape(ids[k]), odd[k], "its own slot");
    expectSameCurve(store.shape(2999), Curve{2999, 2, 3, 1, 0, 0, 0, 3}, "a circle, last block");
    const double nan = std::nan("");
    const CurveStore::Id d = store.add(Curve{nan, 0, 1, nan, 0});
    EXPECT_TRUE(store.holds(d, Curve{nan, 0, 1, nan, 0})) << "a NaN is itself, bit for bit";
    // ids[0] was stored with tilt -0, so a lookup with tilt 0 must not match it.
    EXPECT_FALSE(store.holds(ids[0], Curve{0, 0, 3, 1, 0})) << "-0 is not 0";
}

TEST(ArcTable, AGrowingTableKeepsEveryEntryPastTheBlockSize) {
    ArcTable table;
    table.allowGrowth();
    const int n = 3 * BlockArray<Curve>::kBlock + 17;
    for (int i = 0; i < n; i += 2) {
        // Asking for the higher index of the pair covers both writes below.
        ASSERT_TRUE(table.makeRoomFor(i + 1));
        table.putClosed(i, table.addCurve(Curve{1.0 * i, -1.0 * i, 2, 1, 0, 0, 0, i % 3}));
        table.putPiece(i + 1, i, 0.25 * i - 360, 0.125 * i, i % 5 == 0);
        if (i % 7 == 0) table.markRemoved(i + 1);
    }
    table.count = n + 1;
    EXPECT_GE(table.capacity(), n + 1);
    // Each closed entry adds one curve and its piece adds none, so there are half as many curves
    // as entries.
    EXPECT_EQ(table.store().size(), (n + 1) / 2);
    // Reading back starts only after the last growth, so an entry lost or damaged when a later
    // block was added is caught.
    for (int i = 0; i < n; i += 2) {
        const Curve shape{1.0 * i, -1.0 * i, 2, 1, 0, 0, 0, i % 3};
        expectSameCurve(table.entry(i), withAngles(shape, kClosedStart, kClosedEnd), "closed");
        Curve piece = withAngles(shape, 0.25 * i - 360, 0.125 * i);
        if (i % 7 == 0) piece.radius = 0;
        expectSameCurve(table.entry(i + 1), piece, "piece");
        EXPECT_EQ(table.hidden[i + 1], i % 5 == 0);
        // Stops at the first bad pair, so one fault doesn't print thousands of messages.
        if (testing::Test::HasFailure()) return;
    }
}

TEST(ArcTable, TablesOverOneStoreShareItsCurves) {
    // Both tables refer to this store rather than copy it, so it is declared first and outlives
    // them.
    CurveStore shared;
    const CurveStore::Id a = shared.add(kEllipse);
    const CurveStore::Id b = shared.add(Curve{9, 9, 1, 1, 0});
    ArcTable first(shared);
    ArcTable second(shared);
    // Entry 0 is curve b here and curve a in the second table: an entry's index says nothing about
    // its curve's id.
    first.putClosed(0, b);
    first.putPiece(1, 0, 1, 2, false);
    second.putClosed(0, a);
    first.count = 2;
    second.count = 1;
    expectSameCurve(first.entry(1), withAngles(Curve{9, 9, 1, 1, 0}, 1, 2), "first");
    expectSameCurve(second.entry(0), withAngles(kEllipse, kClosedStart, kClosedEnd), "second");
    EXPECT_EQ(&first.store(), &shared);
    const ArcTable copy = first;
    EXPECT_EQ(&copy.store(), &shared) << "a copy keeps the shared store";
}

TEST(ArcTable, ACopyOwnsItsOwnCurves) {
    ArcTable table;
    table.put(0, withAngles(kEllipse, 1, 2));
    table.count = 1;
    ArcTable copy = table;
    EXPECT_NE(&copy.store(), &table.store());
    // The edit changes the shape itself, which would reach the original if the copy still shared
    // its store. The angles not touched by the edit stay 1 and 2.
    copy.edit(0, [](Curve& c) { c.x = 100; });
    EXPECT_EQ(table.entry(0).x, kEllipse.x) << "the original is untouched";
    EXPECT_EQ(copy.entry(0).x, 100);
    EXPECT_EQ(copy.entry(0).start, 1);
}

}  // namespace
}  // namespace discveil
