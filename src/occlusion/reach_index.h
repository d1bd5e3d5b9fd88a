// Which stored curves a new curve may reach: an index over the circles that
// enclose the arc table's curves, for the whole-drawing mode.
//
// The overlap pass puts two curves apart when their centres lie at least
// the sum of their radii apart (radius: the semi-axis along a curve's own
// x axis). On a whole sheet most pairs are apart; the index finds, for a new
// curve, the stored entries that may not be, without looking at the others.
// What it returns is a superset: the pass still applies its own apart test
// to each of them, so the result equals comparing every pair.
//
// The index is a loose grid in levels: an entry lies in one cell, the one
// holding its centre, of the level whose cells are at least twice its
// reach (its radius, 0 if negative) wide. A query looks at the cells of each
// level that a circle of its own reach plus half a cell around its centre
// meets. An entry whose centre or radius is not finite, or lies beyond the
// grid's range, is never apart by the test's arithmetic as far as the index
// knows: it is returned for every query. So is every entry for a query
// curve of that kind.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "records/curve.h"

namespace discveil {

class ReachIndex {
  public:
    ReachIndex();

    // Adds entry `entry` with the curve's centre and radius. Entries come in
    // ascending order, each once. A radius that later falls to 0 (a removed
    // entry) needs no update: the reach stored is at least the new one.
    void add(int entry, const Curve& curve);

    // Replaces `found` by the entries added so far that the apart test may
    // not put apart from `curve`, in ascending order.
    void reachable(const Curve& curve, std::vector<int>& found) const;

    int size() const { return added_; }

  private:
    struct Cell {
        std::int64_t x;
        std::int64_t y;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const {
            const std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull ^
                                    (static_cast<std::uint64_t>(c.y) + 0x632BE59BD9B4E019ull);
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    // One level: cells of width 2^exponent, each the head of a chain of the
    // entries whose centres it holds (through next_).
    struct Level {
        std::unordered_map<Cell, int, CellHash> heads;
        int entries = 0;
    };

    static int levelOf(double reach);
    void collect(const Level& level, int exponent, double x, double y, double reach,
                 std::vector<int>& found) const;

    std::vector<Level> levels_;  // by exponent - kMinExponent
    std::vector<int> next_;      // per entry: the next entry of its cell, -1 at the end
    std::vector<int> anywhere_;  // entries returned for every query
    int added_ = 0;
};

}  // namespace discveil
