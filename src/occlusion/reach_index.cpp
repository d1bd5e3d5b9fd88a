#include "occlusion/reach_index.h"

#include <algorithm>
#include <cmath>

#include "text/invariant.h"

namespace discveil {
namespace {

// Cells from 2^-20 (about a millionth of a drawing unit) to 2^42 wide.
constexpr int kMinExponent = -20;
constexpr int kMaxExponent = 42;
// Centres and reaches beyond this are not put in cells (their cell numbers
// would not fit); such entries are returned for every query.
constexpr double kRange = 1099511627776.0;  // 2^40

// A curve's reach: the radius the apart test adds, at least 0.
double reachOf(const Curve& c) { return c.radius > 0 ? c.radius : 0; }

bool inGrid(const Curve& c) {
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.radius) &&
           std::fabs(c.x) <= kRange && std::fabs(c.y) <= kRange && c.radius <= kRange;
}

std::int64_t cellOf(double coordinate, int exponent) {
    return static_cast<std::int64_t>(std::floor(std::ldexp(coordinate, -exponent)));
}

}  // namespace

ReachIndex::ReachIndex() : levels_(kMaxExponent - kMinExponent + 1) {}

int ReachIndex::levelOf(double reach) {
    if (reach <= 0) return kMinExponent;
    int exponent = 0;
    std::frexp(2 * reach, &exponent);  // 2 * reach < 2^exponent
    return std::max(exponent, kMinExponent);
}

void ReachIndex::add(int entry, const Curve& curve) {
    DISCVEIL_INVARIANT(entry == added_);
    ++added_;
    next_.push_back(-1);
    if (!inGrid(curve)) {
        anywhere_.push_back(entry);
        return;
    }
    const int exponent = levelOf(reachOf(curve));
    Level& level = levels_[static_cast<std::size_t>(exponent - kMinExponent)];
    const Cell cell{cellOf(curve.x, exponent), cellOf(curve.y, exponent)};
    auto [head, isNew] = level.heads.try_emplace(cell, entry);
    if (!isNew) {
        next_[static_cast<std::size_t>(entry)] = head->second;
        head->second = entry;
    }
    ++level.entries;
}

// Every entry of `level` whose centre may lie within reach + its own reach
// of (x, y): those in the cells that the square of half-width reach + half a
// cell meets. When that square spans more cells than the level has, the
// level's cells are walked instead.
void ReachIndex::collect(const Level& level, int exponent, double x, double y, double reach,
                         std::vector<int>& found) const {
    const double cellWidth = std::ldexp(1.0, exponent);
    double halfWidth = reach + cellWidth / 2;
    // Rounding in the pass's distance and sum, far below the margin but kept
    // out of the question.
    halfWidth += 1e-6 * (halfWidth + std::fabs(x) + std::fabs(y)) + cellWidth / 1024;
    const std::int64_t x0 = cellOf(x - halfWidth, exponent);
    const std::int64_t x1 = cellOf(x + halfWidth, exponent);
    const std::int64_t y0 = cellOf(y - halfWidth, exponent);
    const std::int64_t y1 = cellOf(y + halfWidth, exponent);
    const double cells = (static_cast<double>(x1 - x0) + 1) * (static_cast<double>(y1 - y0) + 1);
    auto walk = [&](int k) {
        for (; k >= 0; k = next_[static_cast<std::size_t>(k)]) found.push_back(k);
    };
    if (cells > static_cast<double>(level.heads.size())) {
        for (const auto& [cell, head] : level.heads) {
            if (cell.x >= x0 && cell.x <= x1 && cell.y >= y0 && cell.y <= y1) walk(head);
        }
        return;
    }
    for (std::int64_t cx = x0; cx <= x1; ++cx) {
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            const auto it = level.heads.find(Cell{cx, cy});
            if (it != level.heads.end()) walk(it->second);
        }
    }
}

void ReachIndex::reachable(const Curve& curve, std::vector<int>& found) const {
    found.clear();
    if (!inGrid(curve)) {
        for (int k = 0; k < added_; ++k) found.push_back(k);
        return;
    }
    const double reach = reachOf(curve);
    for (std::size_t l = 0; l < levels_.size(); ++l) {
        if (levels_[l].entries == 0) continue;
        collect(levels_[l], static_cast<int>(l) + kMinExponent, curve.x, curve.y, reach, found);
    }
    found.insert(found.end(), anywhere_.begin(), anywhere_.end());
    std::sort(found.begin(), found.end());
}

}  // namespace discveil
