// A whole drawing laid in groups on worker threads.
//
// The record filter reads every closed curve first; the curves are split
// into groups that never interact (occlusion/curve_groups.h), the groups
// spread over a few tables, and each table laid on a thread of its own,
// its curves in drawing order. Reading the entries back curve by curve,
// each curve's from the table that laid it (its closed entry, then the
// pieces appended in its pass), gives the one table's order: no entry is
// copied to get there. A curve alone in its group needs no table: its
// entry is the closed curve itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "occlusion/arc_table.h"
#include "occlusion/check/checked_cut.h"
#include "occlusion/curve_groups.h"
#include "occlusion/curve_store.h"
#include "records/curve.h"
#include "records/occluder.h"

namespace discveil {

// The closed curves of a drawing in the order they were read, each once in
// a store that the tables laying them share: an occluder that only keeps
// what it is given. Curve k of the drawing is curve k of the store.
class DrawingCurves : public Occluder {
  public:
    bool lay(const Curve& closedCurve, const CircleRecord&) override {
        store_.add(closedCurve);
        return true;
    }
    int count() const { return store_.size(); }
    const CurveStore& store() const { return store_; }

  private:
    CurveStore store_;
};

// Threads for a whole drawing: `pinned` when at least 1, else the
// machine's (at least 1, at most kMachineThreadCap).
inline constexpr int kMachineThreadCap = 16;
int threadsToUse(int pinned);

class GroupedLay {
  public:
    // Lays `curves` on up to `threads` threads (on the caller's alone when
    // there is work for one table only).
    GroupedLay(const DrawingCurves& curves, int threads, const EngineChoices& choices);

    // Entries of all tables, as many as the one table would hold.
    int entries() const;
    // Tables laid (worker threads used).
    int tables() const { return static_cast<int>(tables_.size()); }

    // Calls visit(entry, hidden) for every entry in the one table's order.
    template <typename Visit>
    void forEachEntry(const Visit& visit) const;

  private:
    struct Laid {
        explicit Laid(const CurveStore& store) : table(store) {}
        ArcTable table;
        // Per entry: whether a curve's pass began there (its closed entry).
        std::vector<bool> begins;
    };
    void layTable(int t, const EngineChoices& choices);

    const DrawingCurves& curves_;
    std::vector<std::uint8_t> tableOf_;  // per curve, kNoTable for a curve alone
    std::vector<std::unique_ptr<Laid>> tables_;
};

template <typename Visit>
void GroupedLay::forEachEntry(const Visit& visit) const {
    std::vector<int> next(tables_.size(), 0);
    for (int k = 0; k < curves_.count(); ++k) {
        const std::uint8_t t = tableOf_[k];
        if (t == kNoTable) {
            Curve closed = curves_.store().shape(k);
            closed.start = kClosedStart;
            closed.end = kClosedEnd;
            visit(static_cast<const Curve&>(closed), false);
            continue;
        }
        const Laid& laid = *tables_[t];
        int& e = next[t];
        do {
            visit(static_cast<const Curve&>(laid.table.entry(e)),
                  static_cast<bool>(laid.table.hidden[e]));
            ++e;
        } while (e < laid.table.count && !laid.begins[static_cast<std::size_t>(e)]);
    }
}

}  // namespace discveil
