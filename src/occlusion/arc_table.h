// The arc table: one entry for every closed curve the overlap pass took in
// and for every piece that clipping split off an earlier entry, in the
// order they were made. Entries are never moved or deleted; marks are never
// cleared.
//
// An entry is a curve in one of two forms:
//   closed  start 0 and end 720 exactly (the closed marker): the whole curve;
//   arc     0 <= end <= 360 and -360 < start <= end: the curve from start up
//           to end, a negative start running through parameter angle 0.
// and may carry two marks:
//   removed  read with radius 0 (the other fields keep their last values);
//   hidden   a later curve covers the whole curve.
#pragma once

#include <cstdint>

#include "occlusion/block_array.h"
#include "occlusion/curve_store.h"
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

// An entry's parameter angles.
struct Angles {
    double start;
    double end;
};

// Whether an entry is closed: its angles are the closed marker. (A record's
// curve is closed by another rule, isClosedRecord: equal angles.)
inline bool isClosedEntry(const Curve& c) { return c.start == kClosedStart && c.end == kClosedEnd; }

// The table holds kArcCapacity entries, which the pass's limits never
// exceed; a table for a whole drawing (growing()) has no such limits and
// grows as entries are written. Every write beyond the entries in use asks
// makeRoomFor first, so the storage and its limit live here alone.
//
// An entry keeps only its curve's id in a CurveStore, its angles and its
// marks; entry(i) puts the Curve together (radius 0 once removed).
class ArcTable {
  public:
    // What an entry holds, as saved and put back by an undo.
    struct Saved {
        std::uint32_t curve;
        Angles angles;
        bool hidden;
    };

    BlockArray<bool> hidden;
    int count = 0;  // entries in use

    // A table with a store of its own.
    ArcTable() : store_(&ownStore_) { reserve(kArcCapacity); }
    // A table of the curves in `shared`, which must outlive it; its entries
    // are written by curve id (putClosed, putPiece) and never add to it.
    explicit ArcTable(const CurveStore& shared) : store_(&shared), shared_(true) {
        reserve(kArcCapacity);
    }
    ArcTable(const ArcTable& other) { *this = other; }
    ArcTable& operator=(const ArcTable& other);

    // Lets the table grow past kArcCapacity (the whole-drawing mode).
    void allowGrowth() { grows_ = true; }
    bool grows() const { return grows_; }

    // Entries the table can hold now.
    int capacity() const { return capacity_; }
    // Makes room for entries 0 to entries - 1 (storage is allocated a block
    // of 1024 entries at a time).
    void reserve(int entries) {
        if (entries <= capacity_) return;
        curve_.growTo(entries);
        angles_.growTo(entries);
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

    // ---- reading
    // Entry i as a curve: its curve's shape, its angles, radius 0 if removed.
    Curve entry(int i) const {
        Curve c = shapeOf(i);
        if (curve_[i] & kRemoved) c.radius = 0;
        c.start = angles_[i].start;
        c.end = angles_[i].end;
        return c;
    }
    // The shape of entry i's curve (angles 0), whether removed or not.
    Curve shapeOf(int i) const {
        DISCVEIL_INVARIANT(curveOf(i) < store_->size());
        return store_->shape(curveOf(i));
    }
    CurveStore::Id curveOf(int i) const {
        return static_cast<CurveStore::Id>(curve_[i] & ~kRemoved);
    }
    double start(int i) const { return angles_[i].start; }
    double end(int i) const { return angles_[i].end; }
    const CurveStore& store() const { return *store_; }

    bool isClosed(int i) const {
        return angles_[i].start == kClosedStart && angles_[i].end == kClosedEnd;
    }
    bool isRemoved(int i) const {
        return (curve_[i] & kRemoved) != 0 || store_->radius(curveOf(i)) == 0;
    }

    // ---- writing (room made first)
    // Entry i becomes the closed curve `id`, not removed; its hidden mark
    // stays.
    void putClosed(int i, CurveStore::Id id) {
        curve_[i] = static_cast<std::uint32_t>(id);
        angles_[i] = Angles{kClosedStart, kClosedEnd};
    }
    // Entry i becomes a piece of entry `parent`'s curve from start to end,
    // not removed; its hidden mark is `hidden`.
    void putPiece(int i, int parent, double start, double end, bool isHidden) {
        curve_[i] = static_cast<std::uint32_t>(curveOf(parent));
        angles_[i] = Angles{start, end};
        hidden[i] = isHidden;
    }
    // Entry i becomes `c` whatever it held (its hidden mark stays): its
    // curve is kept where the shape is the same, else `c` is added to the
    // table's own store. A removed entry is only ever made by markRemoved.
    void put(int i, const Curve& c);
    // Adds a curve to the table's own store (not to a shared one).
    CurveStore::Id addCurve(const Curve& c);
    // Rewrites entry i by hand through put (for tables laid by hand).
    template <typename Edit>
    void edit(int i, Edit change) {
        Curve c = entry(i);
        change(c);
        put(i, c);
    }
    void setAngles(int i, double start, double end) { angles_[i] = Angles{start, end}; }
    void markRemoved(int i) { curve_[i] |= kRemoved; }

    Saved saved(int i) const { return Saved{curve_[i], angles_[i], hidden[i]}; }
    void restore(int i, const Saved& s) {
        curve_[i] = s.curve;
        angles_[i] = s.angles;
        hidden[i] = s.hidden;
    }

  private:
    static constexpr std::uint32_t kRemoved = 0x80000000u;

    CurveStore ownStore_;
    const CurveStore* store_ = nullptr;
    bool shared_ = false;
    BlockArray<std::uint32_t> curve_;  // curve id, kRemoved once removed
    BlockArray<Angles> angles_;
    int capacity_ = 0;
    bool grows_ = false;
};

// Debug builds check after every pass that the table holds what its forms
// allow; a no-op otherwise.
void validateArcTable(const ArcTable& table);
// The same for entry i alone.
void validateArcEntry(const ArcTable& table, int i);

}  // namespace discveil
