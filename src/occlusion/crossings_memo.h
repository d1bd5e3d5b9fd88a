// The search outcomes of one curve's pass, kept per stored shape.
//
// The intersection search is a pure function of the two curves' shapes:
// centre, radius, flatness and tilt. A stored arc's start and end play no
// part, so every piece of one stored curve gets the same outcome from the
// pass's current curve. On a stack of crossing circles a third of the
// searches are such repeats: the pieces earlier curves split off.
//
// Outcomes are keyed by the bits of the five values the search reads, so a
// -0 and a +0, or two NaNs with different payloads, are different shapes,
// each searched on its own. The memo holds a fixed number of outcomes and,
// when full, replaces the oldest: a shape it no longer holds is searched
// again, with the same result.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "occlusion/search/crossings.h"
#include "records/curve.h"

namespace discveil {

class CrossingsMemo {
  public:
    // The outcome kept for a stored shape: whether the search found
    // candidates, and if so the candidates.
    struct Outcome {
        bool found;
        Crossings crossings;
    };

    static constexpr int kSlots = 32;

    // Where an outcome for `stored`'s shape is kept, copied into `outcome`;
    // false when none is.
    bool find(const Curve& stored, Outcome& outcome) const {
        const Key key = keyOf(stored);
        for (int k = 0; k < count_; ++k) {
            if (std::memcmp(slots_[k].key, key.bits, sizeof key.bits) != 0) continue;
            outcome.found = slots_[k].found;
            std::memcpy(&outcome.crossings, slots_[k].crossings, sizeof(Crossings));
            return true;
        }
        return false;
    }

    void keep(const Curve& stored, const Outcome& outcome) {
        Slot& slot = slots_[next_];
        next_ = next_ + 1 < kSlots ? next_ + 1 : 0;
        if (count_ < kSlots) ++count_;
        const Key key = keyOf(stored);
        std::memcpy(slot.key, key.bits, sizeof key.bits);
        slot.found = outcome.found;
        std::memcpy(slot.crossings, &outcome.crossings, sizeof(Crossings));
    }

  private:
    static_assert(std::is_trivially_copyable<Crossings>::value, "outcomes are kept as bytes");

    struct Key {
        std::uint64_t bits[5];
    };
    static Key keyOf(const Curve& c) {
        Key key;
        const double values[5] = {c.x, c.y, c.radius, c.flatness, c.tilt};
        std::memcpy(key.bits, values, sizeof values);
        return key;
    }

    // Plain bytes, so that a pass's memo costs nothing until it is used.
    struct Slot {
        std::uint64_t key[5];
        bool found;
        unsigned char crossings[sizeof(Crossings)];
    };

    int count_ = 0;
    int next_ = 0;
    Slot slots_[kSlots];
};

}  // namespace discveil
