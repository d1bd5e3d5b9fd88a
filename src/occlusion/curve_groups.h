// A whole drawing's closed curves split into groups that never interact.
//
// The overlap pass changes a stored entry only when the current curve is
// not apart from it. Two curves of which neither can reach the other, even
// through a chain of curves that are not apart, lie in different groups:
// laying one never changes an entry of the other, and a table that holds
// only one group's entries ends with the same entries, in the same order,
// as the one table of the whole drawing holds for that group. So groups can
// be laid into tables of their own, each group's curves in drawing order.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "occlusion/curve_store.h"
#include "occlusion/overlap_class.h"
#include "records/curve.h"

namespace discveil {

// Whether the pass of `current` may find the entries of an `earlier` curve
// not apart: as the curve is, or once an entry of it is removed (radius 0,
// the one change a pass makes to a stored entry's shape). The centre
// distance is formed as the pass forms it. A non-finite coordinate or
// radius is never apart.
inline bool mayMeet(const Curve& current, const Curve& earlier) {
    const double dx = earlier.x - current.x;
    const double dy = earlier.y - current.y;
    const double centreDistance = std::sqrt(dx * dx + dy * dy);
    if (classifyOverlap(current, earlier, centreDistance) != Overlap::Apart) return true;
    Curve removed = earlier;
    removed.radius = 0;
    return classifyOverlap(current, removed, centreDistance) != Overlap::Apart;
}

// The groups of curves 0 to count - 1: connected by pairs that may meet.
struct CurveGroups {
    // Per curve: the first curve of its group.
    std::vector<std::int32_t> first;
    // Per curve that is first of its group: its curves and the pairs among
    // them that may meet, what laying the group costs (0 for other curves).
    std::vector<std::int32_t> weight;

    int count() const { return static_cast<int>(first.size()); }
    bool alone(int curve) const { return weight[first[curve]] == 1; }
};

// Curves 0 to store.size() - 1 of `store`, in drawing order. Each curve is
// compared, as the pass does, with the earlier ones the reach index finds,
// which are all it may meet.
CurveGroups groupCurves(const CurveStore& store);

// Which table lays each curve of groups that are spread over `tables`
// tables (at most kNoTable of them): the heaviest group first, each to the
// table least loaded so far. A curve alone in its group needs no table.
inline constexpr std::uint8_t kNoTable = 255;
std::vector<std::uint8_t> spreadGroups(const CurveGroups& groups, int tables);

// How many tables spreadGroups would fill: `tables`, or fewer where there
// are fewer groups of two curves or more.
int tablesFilled(const CurveGroups& groups, int tables);

}  // namespace discveil
