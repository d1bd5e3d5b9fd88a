// The arc table: one entry for every closed curve the overlap pass took in
// and for every piece that clipping split off an earlier entry, in the
// order they were made. Entries are never moved or deleted; marks are never
// cleared.
//
// An entry is a Curve in one of two forms:
//   closed  start 0 and end 720 exactly (the closed marker): the whole curve;
//   arc     0 <= end <= 360 and -360 < start <= end: the curve from start up
//           to end, a negative start running through parameter angle 0.
// and may carry two marks:
//   removed  radius 0 (the other fields keep their last values);
//   hidden   a later curve covers the whole curve.
#pragma once

#include "occlusion/block_array.h"
#include "records/curve.h"
#include "text/invariant.h"

namespace discveil {

// The overlap pass takes no new curve once the table holds this many entries.
inline constexpr int kTableLimit = 30;
// Once more circle records than this have been read, no further curve is
// taken (the first one of a run always is).
inline constexpr int kCircleRecordLimit = 15;
// A pass over n <= 29 stored entries writes the current curve into entry n
// and may split each stored arc into up to three pieces (two hidden arcs of
// an ellipse taken out of it), appending two: at most 3n + 1 entries.
inline constexpr int kArcCapacity = kTableLimit + 2 * (kTableLimit - 1);

// The closed marker: an entry with these angles is a whole curve.
inline constexpr double kClosedStart = 0.0;
inline constexpr double kClosedEnd = 720.0;

// Whether an entry is closed: its angles are the closed marker. (A record's
// curve is closed by another rule, isClosedRecord: equal angles.)
inline bool isClosedEntry(const Curve& c) { return c.start == kClosedStart && c.end == kClosedEnd; }

// The table holds kArcCapacity entries, which the pass's limits never
// exceed; a table for a whole drawing (growing()) has no such limits and
// grows as entries are written. Every write beyond the entries in use asks
// makeRoomFor first, so the storage and its limit live here alone.
struct ArcTable {
    BlockArray<Curve> entry;
    BlockArray<bool> hidden;
    int count = 0;  // entries in use

    ArcTable() { reserve(kArcCapacity); }

    // Lets the table grow past kArcCapacity (the whole-drawing mode).
    void allowGrowth() { grows_ = true; }
    bool grows() const { return grows_; }

    // Entries the table can hold now.
    int capacity() const { return capacity_; }
    // Makes room for entries 0 to entries - 1 (storage is allocated a block
    // of 1024 entries at a time).
    void reserve(int entries) {
        if (entries <= capacity_) return;
        entry.growTo(entries);
        hidden.growTo(entries);
        capacity_ = entries;
    }
    // Whether entry i can be written. Within the pass's limits every entry
    // fits, so a refusal is a broken invariant; a growing table makes room.
    bool makeRoomFor(int i) {
        if (grows_ && i >= capacity_) reserve(i + 1);
        DISCVEIL_INVARIANT(0 <= i && i < capacity());
        return 0 <= i && i < capacity();
    }

    bool isClosed(int i) const { return isClosedEntry(entry[i]); }
    bool isRemoved(int i) const { return entry[i].radius == 0; }

  private:
    int capacity_ = 0;
    bool grows_ = false;
};

// Debug builds check after every pass that the table holds what its forms
// allow; a no-op otherwise.
void validateArcTable(const ArcTable& table);
// The same for entry i alone.
void validateArcEntry(const ArcTable& table, int i);

}  // namespace discveil
