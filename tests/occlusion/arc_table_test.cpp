// The arc table: its capacity and the forms of its entries.
#include "occlusion/arc_table.h"

#include <gtest/gtest.h>

namespace discveil {
namespace {

#if !defined(NDEBUG) || defined(DISCVEIL_CHECK_INVARIANTS)
constexpr bool kInvariantsChecked = true;
#else
constexpr bool kInvariantsChecked = false;
#endif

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
    EXPECT_TRUE(table.makeRoomFor(table.capacity() - 1));
}

TEST(ArcTable, RefusesAnEntryBeyondItsCapacityLoudlyWhereInvariantsAreChecked) {
    ArcTable table;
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
    EXPECT_TRUE(isClosedEntry(Curve{1, 2, 3, 1, 0, 0, 720}));
    EXPECT_FALSE(isClosedEntry(Curve{1, 2, 3, 1, 0, 0, 719.5}));
    EXPECT_FALSE(isClosedEntry(Curve{1, 2, 3, 1, 0, 0.5, 720}));
}

}  // namespace
}  // namespace discveil
