// Which stored curves a new curve may reach: an index over the circles that
// enclose the arc table's curves, for the whole-drawing mode.
//
// The overlap pass puts two curves apart when their centres lie at least
// the sum of their larger semi-axes apart, less a small margin. On a whole sheet most pairs are
// apart; the index finds, for a new curve, the stored entries that may not be, without looking at
// the others. What it returns is a superset: the pass still applies its own apart test to each of
// them, so the result equals comparing every pair.
//
// The index is a loose grid in levels: an entry lies in one cell, the one
// holding its centre, of the level whose cells are at least twice its
// reach (its larger semi-axis, 0 if negative) wide, and coarse enough that its cell
// number fits 30 bits (far from the origin, tiny curves share cells). A query looks at the cells of
// each level that a circle of its own reach plus half a cell around its centre meets. An entry
// whose centre or radius is not finite, or lies beyond the grid's range, is never apart by the
// test's arithmetic as far as the index knows: it is returned for every query. So is every entry
// for a query curve of that kind.
#pragma once

#include <cstdint>
#include <vector>

#include "occlusion/arc_table.h"
#include "occlusion/block_array.h"
#include "records/curve.h"

namespace discveil {

class ReachIndex {
  public:
    // An index of entries of `table`, which must outlive it.
    explicit ReachIndex(const ArcTable& table);
    // An index of the curves of `store` themselves, entry k being curve k
    // (for splitting a drawing into groups before any table is laid).
    explicit ReachIndex(const CurveStore& store);

    // Adds entry `entry` of the table by its curve's centre and semi-axes.
    // Entries come in ascending order, each once. An entry removed later
    // needs no update: its curve's reach is at least the removed one's.
    void add(int entry);

    // Replaces `found` by the entries added so far that the apart test may
    // not put apart from `curve`, in ascending order.
    void reachable(const Curve& curve, std::vector<int>& found) const;

    int size() const { return added_; }
    // Slots the queries so far looked at: what they cost, for tests and
    // benchmarks.
    long slotsLookedAt() const { return slotsLookedAt_; }

  private:
    // Which cell of which level.
    struct Cell {
        std::int32_t x;
        std::int32_t y;
        std::int32_t level;  // exponent of the cell width
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && level == o.level; }
    };
    // One cell in an open-addressing table: the head of the chain (through
    // next_) of the entries whose centres it holds, -1 for an empty slot.
    // The cell itself is worked out again from the head's centre and level,
    // which every entry of the chain shares: 4 bytes a slot, at most three in
    // four of them in use, so the 560,000 cells of a site plan of a million
    // lines take 4 MiB.
    using Slot = std::int32_t;

    static int levelOf(const Curve& curve);
    static Cell cellOf(const Curve& curve);
    Cell cellOfEntry(int entry) const;
    bool inCell(int entry, const Cell& cell) const;
    std::size_t slotOf(const Cell& cell) const;
    void grow();
    void walk(int head, std::vector<int>& found) const;

    // The curve of an entry: the table's, or the entry itself as a curve id.
    CurveStore::Id curveOf(int entry) const {
        return table_ ? table_->curveOf(entry) : static_cast<CurveStore::Id>(entry);
    }

    const ArcTable* table_;  // null for an index of the store's curves
    const CurveStore& store_;
    std::vector<Slot> slots_;        // a power of two of them
    std::size_t cells_ = 0;          // slots in use
    std::vector<int> cellsOfLevel_;  // by exponent - kMinExponent
    // Per entry: the next entry of its cell, -1 at the end. Grown a block at
    // a time, so that growing never holds the old and the new copy at once.
    BlockArray<std::int32_t> next_;
    // Per entry: its level, kept so that its cell is two multiplications
    // away (an entry outside the grid has none).
    BlockArray<std::int8_t> level_;
    std::vector<int> anywhere_;  // entries returned for every query
    int added_ = 0;
    mutable long slotsLookedAt_ = 0;
};

}  // namespace discveil
