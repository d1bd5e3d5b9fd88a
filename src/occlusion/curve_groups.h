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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "occlusion/overlap_class.h"
#include "occlusion/reach_index.h"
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

namespace groups_detail {

inline std::int32_t rootOf(std::vector<std::int32_t>& parent, std::int32_t k) {
    while (parent[k] != k) k = parent[k] = parent[parent[k]];
    return k;
}

// Weights stop at the largest int32: a drawing of a million coincident
// curves has more pairs than that.
inline void addWeight(std::int32_t& weight, std::int32_t more) {
    weight = static_cast<std::int32_t>(std::min<std::int64_t>(
        std::int64_t{weight} + more, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace groups_detail

// `curveAt(k)` gives curve k. Each curve is compared, as the pass does, with
// the earlier ones the reach index finds, which are all it may meet.
template <typename CurveAt>
CurveGroups groupCurves(int count, const CurveAt& curveAt) {
    using groups_detail::rootOf;
    CurveGroups groups;
    std::vector<std::int32_t>& parent = groups.first;
    std::vector<std::int32_t>& weight = groups.weight;
    parent.resize(static_cast<std::size_t>(count));
    weight.assign(static_cast<std::size_t>(count), 1);
    ReachIndex index;
    std::vector<int> reached;
    for (int k = 0; k < count; ++k) {
        parent[k] = k;
        const Curve current = curveAt(k);
        index.reachable(current, reached);
        for (const int j : reached) {
            if (!mayMeet(current, curveAt(j))) continue;
            groups_detail::addWeight(weight[k], 1);
            // The smaller number stays the root: the first curve of the group.
            const std::int32_t a = rootOf(parent, k);
            const std::int32_t b = rootOf(parent, j);
            if (a < b) parent[b] = a;
            if (b < a) parent[a] = b;
        }
        index.add(k, current);
    }
    for (int k = 0; k < count; ++k) {
        parent[k] = rootOf(parent, k);
        if (parent[k] == k) continue;
        groups_detail::addWeight(weight[parent[k]], weight[k]);
        weight[k] = 0;
    }
    return groups;
}

// Which table lays each curve of groups that are spread over `tables`
// tables (at most kNoTable of them): the heaviest group first, each to the
// table least loaded so far. A curve alone in its group needs no table.
inline constexpr std::uint8_t kNoTable = 255;
std::vector<std::uint8_t> spreadGroups(const CurveGroups& groups, int tables);

// How many tables spreadGroups would fill: `tables`, or fewer where there
// are fewer groups of two curves or more.
int tablesFilled(const CurveGroups& groups, int tables);

}  // namespace discveil
