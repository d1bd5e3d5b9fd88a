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

#include "records/curve.h"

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

struct ArcTable {
    Curve entry[kArcCapacity] = {};
    bool hidden[kArcCapacity] = {};
    int count = 0;  // entries in use; during a pass, the current curve's entry

    bool isClosed(int i) const {
        return entry[i].start == kClosedStart && entry[i].end == kClosedEnd;
    }
    bool isRemoved(int i) const { return entry[i].radius == 0; }
};

// Debug builds check after every pass that the table holds what its forms
// allow; a no-op otherwise.
void validateArcTable(const ArcTable& table);

}  // namespace discveil
