/*
 * Joins curves that may meet into groups with a union-find forest, then deals the groups of two
 * curves or more out to tables. While groupCurves runs, the array of firsts holds parent links and
 * the weights are each curve's own; a closing sweep turns them into roots and group totals. The
 * other functions need that finished form, where a root heavier than 1 marks a shared group.
 */
#include "occlusion/curve_groups.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

#include "occlusion/reach_index.h"
#include "text/invariant.h"

namespace discveil {
namespace {

// Each step relinks k to its grandparent, so paths shorten as they are walked; a root is its own
// parent and ends the loop.
std::int32_t rootOf(std::vector<std::int32_t>& parent, std::int32_t k) {
    while (parent[k] != k) k = parent[k] = parent[parent[k]];
    return k;
}

// Weights stop at the largest int32: a drawing of a million coincident
// curves has more pairs than that.
void addWeight(std::int32_t& weight, std::int32_t more) {
    weight = static_cast<std::int32_t>(std::min<std::int64_t>(
        std::int64_t{weight} + more, std::numeric_limits<std::int32_t>::max()));
}

// The first curves of the groups of two curves or more, the heaviest first
// (ties in drawing order).
std::vector<std::int32_t> sharedGroupsByWeight(const CurveGroups& groups) {
    std::vector<std::int32_t> firsts;
    for (int k = 0; k < groups.count(); ++k) {
        if (groups.first[k] == k && groups.weight[k] > 1) firsts.push_back(k);
    }
    std::sort(firsts.begin(), firsts.end(), [&](std::int32_t a, std::int32_t b) {
        const std::int32_t wa = groups.weight[a];
        const std::int32_t wb = groups.weight[b];
        // The tie on the curve number makes the order total, so the spread is the same on every
        // run.
        return wa > wb || (wa == wb && a < b);
    });
    return firsts;
}

}  // namespace

CurveGroups groupCurves(const CurveStore& store) {
    const int count = store.size();
    CurveGroups groups;
    std::vector<std::int32_t>& parent = groups.first;
    std::vector<std::int32_t>& weight = groups.weight;
    parent.resize(static_cast<std::size_t>(count));
    weight.assign(static_cast<std::size_t>(count), 1);
    ReachIndex index(store);
    std::vector<int> reached;
    for (int k = 0; k < count; ++k) {
        parent[k] = k;
        const Curve current = store.shape(k);
        index.reachable(current, reached);
        for (const int j : reached) {
            if (!mayMeet(current, store.shape(j))) continue;
            addWeight(weight[k], 1);
            // The smaller number stays the root: the first curve of the group.
            const std::int32_t a = rootOf(parent, k);
            const std::int32_t b = rootOf(parent, j);
            if (a < b) parent[b] = a;
            if (b < a) parent[a] = b;
        }
        // Added only after its own query, so k is compared with earlier curves and never with
        // itself.
        index.add(k);
    }
    // Sums the weights into the roots. Three curves where 0 meets 1 and 1 meets 2 have weights 1,
    // 2, 2 and end as 5, 0, 0: three curves and two pairs.
    for (int k = 0; k < count; ++k) {
        parent[k] = rootOf(parent, k);
        if (parent[k] == k) continue;
        addWeight(weight[parent[k]], weight[k]);
        weight[k] = 0;
    }
    return groups;
}

int tablesFilled(const CurveGroups& groups, int tables) {
    int shared = 0;
    // An empty table has load 0, less than any used one, so spreadGroups fills each table before
    // giving one a second group.
    for (int k = 0; k < groups.count() && shared < tables; ++k) {
        if (groups.first[k] == k && groups.weight[k] > 1) ++shared;
    }
    return shared;
}

std::vector<std::uint8_t> spreadGroups(const CurveGroups& groups, int tables) {
    DISCVEIL_INVARIANT(tables >= 1 && tables <= kNoTable);
    tables = std::clamp(tables, 1, static_cast<int>(kNoTable));
    std::vector<std::uint8_t> tableOf(static_cast<std::size_t>(groups.count()), kNoTable);
    // The least loaded table on top; ties to the lower number.
    using Load = std::pair<long long, int>;
    std::priority_queue<Load, std::vector<Load>, std::greater<Load>> loads;
    for (int t = 0; t < tables; ++t) loads.push({0, t});
    for (const std::int32_t first : sharedGroupsByWeight(groups)) {
        const Load least = loads.top();
        loads.pop();
        tableOf[first] = static_cast<std::uint8_t>(least.second);
        // Weights 9, 5, 4 over two tables: 9 goes to table 0, 5 to table 1, and 4 to table 1
        // again, since 5 < 9.
        loads.push({least.first + groups.weight[first], least.second});
    }
    // A lone curve is its own first and was given no table, so it keeps kNoTable.
    for (int k = 0; k < groups.count(); ++k) tableOf[k] = tableOf[groups.first[k]];
    return tableOf;
}

}  // namespace discveil
