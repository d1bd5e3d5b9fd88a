#include "occlusion/reach_index.h"

#include <algorithm>
#include <cmath>

#include "occlusion/overlap_class.h"
#include "text/invariant.h"

namespace discveil {
namespace {

// Cells from 2^-20 (about a millionth of a drawing unit) to 2^42 wide.
constexpr int kMinExponent = -20;
constexpr int kMaxExponent = 42;
// Centres and reaches beyond this are not put in cells; such entries are
// returned for every query.
constexpr double kRange = 1099511627776.0;  // 2^40
// An entry's cell number stays below 2^30 in size: a level at least this
// many binary places above the centre's magnitude.
constexpr int kCellBits = 30;
constexpr std::int64_t kCellLimit = (std::int64_t{1} << 31) - 1;

// A curve's reach: the larger semi-axis, which the apart test adds, at
// least 0.
double reachOf(const Curve& c) {
    const double larger = largerSemiAxis(c);
    return larger > 0 ? larger : 0;
}

bool inGrid(const Curve& c) {
    const double larger = largerSemiAxis(c);
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(larger) &&
           std::fabs(c.x) <= kRange && std::fabs(c.y) <= kRange && larger <= kRange;
}

// 2^n, exactly: halving and doubling a power of two is exact in range.
constexpr double powerOfTwo(int n) {
    double p = 1;
    for (; n > 0; --n) p *= 2;
    for (; n < 0; ++n) p /= 2;
    return p;
}

struct CellScales {
    double of[kMaxExponent - kMinExponent + 1];
    constexpr CellScales() : of() {
        for (int e = kMinExponent; e <= kMaxExponent; ++e) of[e - kMinExponent] = powerOfTwo(-e);
    }
};
constexpr CellScales kCellScales;

// floor(coordinate / 2^exponent). A product with a power of two within
// range is rounded once, as ldexp rounds it: the same bits, without a call.
std::int64_t cellNumber(double coordinate, int exponent) {
    return static_cast<std::int64_t>(
        std::floor(coordinate * kCellScales.of[exponent - kMinExponent]));
}

// A query's cell numbers clamped to what an entry's can be.
std::int32_t clampedCell(double coordinate, int exponent) {
    return static_cast<std::int32_t>(
        std::clamp(cellNumber(coordinate, exponent), -kCellLimit, kCellLimit));
}

std::size_t hashOf(std::int32_t level, std::int32_t x, std::int32_t y) {
    std::uint64_t h = static_cast<std::uint32_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) + 0x632BE59BD9B4E019ull +
          static_cast<std::uint64_t>(static_cast<std::uint32_t>(level)) * 0xC2B2AE3D27D4EB4Full);
    h *= 0xD6E8FEB86659FD93ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

}  // namespace

ReachIndex::ReachIndex(const ArcTable& table)
    : table_(&table),
      store_(table.store()),
      slots_(64, -1),
      cellsOfLevel_(static_cast<std::size_t>(kMaxExponent - kMinExponent + 1), 0) {}

ReachIndex::ReachIndex(const CurveStore& store)
    : table_(nullptr),
      store_(store),
      slots_(64, -1),
      cellsOfLevel_(static_cast<std::size_t>(kMaxExponent - kMinExponent + 1), 0) {}

int ReachIndex::levelOf(const Curve& curve) {
    int exponent = kMinExponent;
    const double reach = reachOf(curve);
    if (reach > 0) {
        int e = 0;
        std::frexp(2 * reach, &e);  // 2 * reach < 2^e
        exponent = std::max(exponent, e);
    }
    const double far = std::max(std::fabs(curve.x), std::fabs(curve.y));
    if (far > 0) {
        int e = 0;
        std::frexp(far, &e);  // far < 2^e
        exponent = std::max(exponent, e - kCellBits);
    }
    return std::min(exponent, kMaxExponent);
}

ReachIndex::Cell ReachIndex::cellOf(const Curve& curve) {
    const int level = levelOf(curve);
    return Cell{static_cast<std::int32_t>(cellNumber(curve.x, level)),
                static_cast<std::int32_t>(cellNumber(curve.y, level)), level};
}

ReachIndex::Cell ReachIndex::cellOfEntry(int entry) const {
    const int level = level_[entry];
    const CurveStore::Id id = curveOf(entry);
    return Cell{static_cast<std::int32_t>(cellNumber(store_.x(id), level)),
                static_cast<std::int32_t>(cellNumber(store_.y(id), level)), level};
}

bool ReachIndex::inCell(int entry, const Cell& cell) const {
    if (level_[entry] != cell.level) return false;
    const CurveStore::Id id = curveOf(entry);
    return cellNumber(store_.x(id), cell.level) == cell.x &&
           cellNumber(store_.y(id), cell.level) == cell.y;
}

std::size_t ReachIndex::slotOf(const Cell& cell) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t k = hashOf(cell.level, cell.x, cell.y) & mask;
    ++slotsLookedAt_;
    while (slots_[k] >= 0 && !inCell(slots_[k], cell)) {
        k = (k + 1) & mask;
        ++slotsLookedAt_;
    }
    return k;
}

void ReachIndex::grow() {
    std::vector<Slot> old(slots_.size() * 2, -1);
    old.swap(slots_);
    for (const Slot head : old) {
        if (head >= 0) slots_[slotOf(cellOfEntry(head))] = head;
    }
}

void ReachIndex::add(int entry) {
    DISCVEIL_INVARIANT(entry == added_);
    ++added_;
    next_.growTo(added_);
    level_.growTo(added_);
    next_[entry] = -1;
    const Curve curve = store_.shape(curveOf(entry));
    if (!inGrid(curve)) {
        anywhere_.push_back(entry);
        return;
    }
    const Cell cell = cellOf(curve);
    level_[entry] = static_cast<std::int8_t>(cell.level);
    if (4 * (cells_ + 1) > 3 * slots_.size()) grow();
    Slot& slot = slots_[slotOf(cell)];
    if (slot < 0) {
        slot = entry;
        ++cells_;
        ++cellsOfLevel_[static_cast<std::size_t>(cell.level - kMinExponent)];
        return;
    }
    next_[entry] = slot;
    slot = entry;
}

void ReachIndex::walk(int head, std::vector<int>& found) const {
    for (int k = head; k >= 0; k = next_[k]) found.push_back(k);
}

// For each level: every entry whose centre may lie within the query's reach
// plus its own of the query's centre, that is those in the cells that the
// square of half-width reach + half a cell meets. Where that square spans
// more cells than the table has slots, the table is swept instead, once for
// all such levels.
void ReachIndex::reachable(const Curve& curve, std::vector<int>& found) const {
    found.clear();
    if (!inGrid(curve)) {
        for (int k = 0; k < added_; ++k) found.push_back(k);
        return;
    }
    const double reach = reachOf(curve);
    struct Range {
        std::int32_t x0, x1, y0, y1;
        bool swept = false;
    };
    Range ranges[kMaxExponent - kMinExponent + 1];
    bool anySwept = false;
    for (int level = kMinExponent; level <= kMaxExponent; ++level) {
        const int cellsHere = cellsOfLevel_[static_cast<std::size_t>(level - kMinExponent)];
        if (cellsHere == 0) continue;
        const double cellWidth = std::ldexp(1.0, level);
        double halfWidth = reach + cellWidth / 2;
        // Rounding in the pass's distance and sum, far below the margin but
        // kept out of the question.
        halfWidth +=
            1e-6 * (halfWidth + std::fabs(curve.x) + std::fabs(curve.y)) + cellWidth / 1024;
        Range& r = ranges[level - kMinExponent];
        r.x0 = clampedCell(curve.x - halfWidth, level);
        r.x1 = clampedCell(curve.x + halfWidth, level);
        r.y0 = clampedCell(curve.y - halfWidth, level);
        r.y1 = clampedCell(curve.y + halfWidth, level);
        const double cells =
            (static_cast<double>(r.x1) - r.x0 + 1) * (static_cast<double>(r.y1) - r.y0 + 1);
        // Looking the square's cells up costs one probe each, a sweep the
        // whole table once: sweep only what would cost more probes (a level
        // of a few cells must not make every query sweep).
        if (cells > static_cast<double>(slots_.size())) {
            r.swept = anySwept = true;
            continue;
        }
        // 64-bit counters: a range may end at the largest cell number.
        for (std::int64_t cx = r.x0; cx <= r.x1; ++cx) {
            for (std::int64_t cy = r.y0; cy <= r.y1; ++cy) {
                const Slot head = slots_[slotOf(
                    Cell{static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy), level})];
                if (head >= 0) walk(head, found);
            }
        }
    }
    if (anySwept) {
        slotsLookedAt_ += static_cast<long>(slots_.size());
        for (const Slot head : slots_) {
            if (head < 0) continue;
            const Cell s = cellOfEntry(head);
            const Range& r = ranges[s.level - kMinExponent];
            if (r.swept && s.x >= r.x0 && s.x <= r.x1 && s.y >= r.y0 && s.y <= r.y1) {
                walk(head, found);
            }
        }
    }
    found.insert(found.end(), anywhere_.begin(), anywhere_.end());
    std::sort(found.begin(), found.end());
}

}  // namespace discveil
