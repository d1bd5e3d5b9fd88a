#include "occlusion/curve_groups.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

#include "text/invariant.h"

namespace discveil {
namespace {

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
        return wa > wb || (wa == wb && a < b);
    });
    return firsts;
}

}  // namespace

int tablesFilled(const CurveGroups& groups, int tables) {
    int shared = 0;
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
        loads.push({least.first + groups.weight[first], least.second});
    }
    for (int k = 0; k < groups.count(); ++k) tableOf[k] = tableOf[groups.first[k]];
    return tableOf;
}

}  // namespace discveil
