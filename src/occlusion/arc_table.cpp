/*
 * Copies, writes and checks arc table entries; put reuses an entry's curve where the shape
 * matches, and otherwise adds one to the table's own store.
 */
#include "occlusion/arc_table.h"

#include <cmath>

#include "text/invariant.h"

namespace discveil {

ArcTable& ArcTable::operator=(const ArcTable& other) {
    if (this == &other) return *this;
    hidden = other.hidden;
    count = other.count;
    ownStore_ = other.ownStore_;
    shared_ = other.shared_;
    // A table with its own store must point at its own copy, or it would depend on the source's
    // lifetime.
    store_ = shared_ ? other.store_ : &ownStore_;
    curve_ = other.curve_;
    angles_ = other.angles_;
    capacity_ = other.capacity_;
    grows_ = other.grows_;
    return *this;
}

CurveStore::Id ArcTable::addCurve(const Curve& c) {
    DISCVEIL_INVARIANT(!shared_);
    return ownStore_.add(c);
}

void ArcTable::put(int i, const Curve& c) {
    const CurveStore::Id id = curveOf(i);
    // A fresh entry is zeroed and names id 0, which an empty store lacks, hence the size test
    // first.
    const bool keep = id < store_->size() && store_->holds(id, c);
    // The id from curveOf has no removed bit, so this write also clears that mark.
    curve_[i] = static_cast<std::uint32_t>(keep ? id : addCurve(c));
    angles_[i] = Angles{c.start, c.end};
}

void validateArcEntry(const ArcTable& table, int i) {
    DISCVEIL_INVARIANT(i >= 0 && i < table.count);
    const Curve e = table.entry(i);
    // A closed entry ends at 720, which the range below would reject.
    if (table.isClosed(i) || !std::isfinite(e.start) || !std::isfinite(e.end)) return;
    DISCVEIL_INVARIANT(0 <= e.end && e.end <= 360);
    // A start a hair above 0 moved down a turn can round to exactly
    // -360: (-360, 0) is the whole turn, which is what such an arc covers.
    DISCVEIL_INVARIANT(-360 <= e.start && e.start <= e.end);
}

void validateArcTable(const ArcTable& table) {
    DISCVEIL_INVARIANT(table.count >= 0 && table.count <= table.capacity());
    for (int i = 0; i < table.count; ++i) validateArcEntry(table, i);
}

}  // namespace discveil
