#include "occlusion/arc_table.h"

#include <cmath>

#include "text/invariant.h"

namespace discveil {

void validateArcEntry(const ArcTable& table, int i) {
    DISCVEIL_INVARIANT(i >= 0 && i < table.count);
    const Curve& e = table.entry[i];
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
