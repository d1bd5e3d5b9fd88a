// The coarse scan, evaluated without visiting what cannot take a slot.
//
// Every distance that decides something is formed as the plain scan forms
// it (plain_visit.cpp): the points from the same operands by the same
// operations, dx = (row point x) - (column point x) and so on, rows i and
// then columns j in order. The slots are the three smallest distances of
// the grid in order of arrival, so a sample whose distance is certainly
// greater than a value `least` that is at least the final third slot cannot
// stand in the final slots, and leaving it out changes nothing. Two values
// serve as `least`: the running third slot, and the third smallest distance
// of one block of samples (the seed), which the whole grid contains.
//
// The samples are grouped in blocks of kBlock rows and kBlock columns. The
// points of a block lie within a circle about its middle point whose radius
// follows from the curve and the step alone, so a block's points need not be
// formed to bound its distances. A block of rows and a block of columns
// whose middle points lie farther apart than both radii and `least` are left
// out whole; in a pair of blocks that is not, so is a row whose point lies
// farther from the column block's middle than its radius and `least`. A
// block's points are formed when a row or a sample of it is first visited.
#include "occlusion/search/coarse_scan.h"

#include <cmath>

#include "text/invariant.h"

namespace discveil::search {
namespace {

// Cosine and sine of the coarse angles ((360 / count) * PAI / 180) * i,
// formed by the same calls on the first use of each count and kept for the
// thread's life: a stack of curves of many sizes meets many counts, and each
// count's table is two library calls per sample. Counts are 1 to 150; the
// table of count c holds c angles, all of them 11,325 pairs (177 KiB).
constexpr int kTurnEntries = kCoarseLead * (kCoarseLead + 1) / 2;

struct TurnTables {
    bool formed[kCoarseLead + 1] = {};
    double cosine[kTurnEntries];
    double sine[kTurnEntries];
};

struct TurnTable {
    const double* cosine;
    const double* sine;
};

double coarseStep(int count) { return degreesToRadians(360.0 / count); }

TurnTable turnTable(int count) {
    DISCVEIL_INVARIANT(1 <= count && count <= kCoarseLead);
    thread_local TurnTables tables;
    const int first = count * (count - 1) / 2;
    double* const cosine = tables.cosine + first;
    double* const sine = tables.sine + first;
    if (!tables.formed[count]) {
        const double step = coarseStep(count);
        for (int i = 0; i < count; ++i) {
            const double a = step * i;
            cosine[i] = std::cos(a);
            sine[i] = std::sin(a);
        }
        tables.formed[count] = true;
    }
    return {cosine, sine};
}

struct Slot {
    double d;
    double a;
    double b;
    double s;  // the squared distance d came from; +inf for the initial value
};

// Keeps (d, a, b) by the slot rules; every comparison strict.
void keep(Slot* slots, double d, double s, double a, double b) {
    if (d < slots[0].d) {
        slots[2] = slots[1];
        slots[1] = slots[0];
        slots[0] = {d, a, b, s};
    } else if (d < slots[1].d) {
        slots[2] = slots[1];
        slots[1] = {d, a, b, s};
    } else if (d < slots[2].d) {
        slots[2] = {d, a, b, s};
    }
}

// One sample: the squared distance decides whether sqrt is needed at all.
// sqrt is correctly rounded, hence monotone: s >= (the s of the third slot)
// gives a distance >= the third slot's, which no strict comparison lets in.
// True when the sample may have changed the slots.
inline bool sample(Slot* slots, const Point& p, const Point& q, double a, double b) {
    const double s = squaredDistance(p, q);
    if (!(s < slots[2].s)) return false;
    keep(slots, std::sqrt(s), s, a, b);
    return true;
}

// Coordinates up to about this size keep every square and sum of squares
// finite (up to 1e153 would).
constexpr double kLargestCoordinate = 1e150;

// Samples per block of rows or of columns.
constexpr int kBlock = 8;
constexpr int kMostBlocks = (kCoarseLead + kBlock - 1) / kBlock;
static_assert(kMostBlocks <= 32, "a row block's columns blocks are one 32-bit mask");

// The coarse samples of one curve, in blocks of kBlock.
//
// The radius of a block. Let E be the exact ellipse with the same centre, R,
// H * R and tilt cosine cT and sine sT as the computed points: E(t) =
// centre + M (cos t, sin t), M = [cT -sT; sT cT] diag(R, H R). The first
// factor is sqrt(cT^2 + sT^2) times a rotation, so the speed |E'(t)| is at
// most K = max(|R|, |H R|) sqrt(cT^2 + sT^2), and the points of angles t and
// t' lie at most K |t - t'| apart. A computed point differs from E at its
// angle by at most the point error 2 kTrigError (|R| + |H R|) + 18 units
// (|x| + |y| + |R| + |H R|): the tables' cosine and sine within kTrigError,
// the point's few roundings each within a unit of its operands, and |cT| +
// |sT| at most sqrt(2) beyond rounding. The angles of a block are step * j,
// each rounded by less than half a unit of a value below 8 (4.5e-16), at
// most h steps from the middle one's, h half the block's length. So every
// point of a block lies within K (h step + 1e-15) + 2 (point error) of the
// block's middle point; the factor 1 + 1e-9 on K, kGrow and kTiny cover the
// roundings of the radius itself.
class CoarseOutline {
  public:
    CoarseOutline(const TiltedOutline& curve, int count)
        : curve_(curve), count_(count > 0 ? count : 0), step_(coarseStep(count)) {
        if (count_ > 0) table_ = turnTable(count_);
        blocks_ = (count_ + kBlock - 1) / kBlock;
    }

    int count() const { return count_; }
    double step() const { return step_; }
    int blocks() const { return blocks_; }
    int first(int k) const { return k * kBlock; }
    int end(int k) const { return k * kBlock + kBlock < count_ ? k * kBlock + kBlock : count_; }

    // Whether the points stay small enough for the bounds (every square and
    // sum of squares finite): |cos| and |sin| of a parameter angle are at
    // most 1, so a coordinate exceeds its centre's by at most 2 (|R| + |H R|)
    // and one rounding.
    bool boundable() const {
        const TiltedOutline& c = curve_;
        const double reach = 2 * (std::fabs(c.R()) + std::fabs(c.HR()));
        return std::fabs(c.cosTilt()) <= 1.5 && std::fabs(c.sinTilt()) <= 1.5 &&
               std::fabs(c.x()) + reach <= kLargestCoordinate &&
               std::fabs(c.y()) + reach <= kLargestCoordinate;
    }

    // The radius of every block about its middle point (see above).
    double blockRadius() const {
        const TiltedOutline& c = curve_;
        const double size = std::fabs(c.R()) + std::fabs(c.HR());
        const double pointError =
            2 * kTrigError * size + 18 * kUnit * (std::fabs(c.x()) + std::fabs(c.y()) + size);
        const double larger =
            std::fabs(c.R()) > std::fabs(c.HR()) ? std::fabs(c.R()) : std::fabs(c.HR());
        const double speed =
            larger * std::sqrt(c.cosTilt() * c.cosTilt() + c.sinTilt() * c.sinTilt()) * (1 + 1e-9);
        const int half = (count_ < kBlock ? count_ : kBlock) / 2;
        return (speed * (half * step_ + 1e-15) + 2 * pointError) * kGrow + kTiny;
    }

    // The middle point of block k, the one at index (first + end) / 2.
    Point middle(int k) const { return pointAt((first(k) + end(k)) / 2); }

    // The points of block k, formed on first use; [0] is the block's first.
    const Point* block(int k) {
        Point* const points = point_ + first(k);
        if (!formed_[k]) {
            for (int j = first(k); j < end(k); ++j) points[j - first(k)] = pointAt(j);
            formed_[k] = true;
        }
        return points;
    }

    // Every point, for the scan without bounds.
    const Point* all() {
        for (int k = 0; k < blocks_; ++k) block(k);
        return point_;
    }

  private:
    Point pointAt(int j) const { return curve_.at(table_.cosine[j], table_.sine[j]); }

    const TiltedOutline& curve_;
    int count_;
    double step_;
    TurnTable table_{nullptr, nullptr};
    int blocks_;
    bool formed_[kMostBlocks] = {};
    Point point_[kCoarseLead];
};

// A squared distance of two points above farSquare(r, least) proves every
// distance between a point within r1 of the one and a point within r2 of the
// other, r1 + r2 <= r, greater than `least`. As in the bounds of bounds.h,
// the factors kGrow allow a relative 1e-10 each, far above the roundings (a
// few units of 2^-53 each) of the computed square, of the test's own
// arithmetic and of the samples' distances, and kTiny the underflow of
// squares. A negative `least` (a negative initial distance) needs no proof:
// no distance is below it.
double farSquare(double r, double least) { return squareAbove(r + least * kGrow) * kGrow; }

class CoarseScan {
  public:
    CoarseScan(const TiltedOutline& current, const TiltedOutline& stored, const Counts& counts,
               double initial)
        : rows_(current, counts.current), columns_(stored, counts.stored), initial_(initial) {
        for (Slot& slot : slots_) slot = {initial, 0, 0, kInfinity};
    }

    void run() {
        if (rows_.count() == 0 || columns_.count() == 0) return;
        const bool bounded = std::isfinite(initial_) && rows_.boundable() && columns_.boundable();
        if (!bounded) {
            scanAll();
            return;
        }
        rowRadius_ = rows_.blockRadius();
        columnRadius_ = columns_.blockRadius();
        formMiddles();
        seed();
        for (int k = 0; k < rows_.blocks(); ++k) scanRowBlock(k);
    }

    const Slot* slots() const { return slots_; }

  private:
    void scanAll() {
        const Point* rows = rows_.all();
        const Point* columns = columns_.all();
        const double step1 = rows_.step();
        const double step2 = columns_.step();
        for (int i = 0; i < rows_.count(); ++i) {
            const double a = step1 * i;
            for (int j = 0; j < columns_.count(); ++j) {
                sample(slots_, rows[i], columns[j], a, step2 * j);
            }
        }
    }

    // The squared distances of every block pair's middle points; the closest
    // pair is the seed.
    void formMiddles() {
        for (int l = 0; l < columns_.blocks(); ++l) columnMiddle_[l] = columns_.middle(l);
        double closest = kInfinity;
        for (int k = 0; k < rows_.blocks(); ++k) {
            const Point middle = rows_.middle(k);
            double* const squares = middleSquare_[k];
            for (int l = 0; l < columns_.blocks(); ++l) {
                squares[l] = squaredDistance(middle, columnMiddle_[l]);
                if (squares[l] < closest) {
                    closest = squares[l];
                    seedRow_ = k;
                    seedColumn_ = l;
                }
            }
        }
    }

    // The third smallest distance of the seed's samples: the final third
    // slot can be no larger. NaN squares never get in, so the value is a
    // distance of the grid (or +inf).
    void seed() {
        double smallest[3] = {kInfinity, kInfinity, kInfinity};
        const Point* rows = rows_.block(seedRow_);
        const Point* columns = columns_.block(seedColumn_);
        const int rowCount = rows_.end(seedRow_) - rows_.first(seedRow_);
        const int columnCount = columns_.end(seedColumn_) - columns_.first(seedColumn_);
        for (int i = 0; i < rowCount; ++i) {
            for (int j = 0; j < columnCount; ++j) {
                const double s = squaredDistance(rows[i], columns[j]);
                if (s < smallest[0]) {
                    smallest[2] = smallest[1];
                    smallest[1] = smallest[0];
                    smallest[0] = s;
                } else if (s < smallest[1]) {
                    smallest[2] = smallest[1];
                    smallest[1] = s;
                } else if (s < smallest[2]) {
                    smallest[2] = s;
                }
            }
        }
        limit_ = std::sqrt(smallest[2]);
        updateReach();
    }

    // The far tests' squares for the smaller of the two bounds.
    void updateReach() {
        const double least = slots_[2].d < limit_ ? slots_[2].d : limit_;
        farPair_ = farSquare(rowRadius_ + columnRadius_, least);
        farRow_ = farSquare(columnRadius_, least);
    }

    void scanRowBlock(int k) {
        unsigned near = 0;  // the column blocks not far from this row block
        for (int l = 0; l < columns_.blocks(); ++l) {
            if (!(middleSquare_[k][l] > farPair_)) near |= 1u << l;
        }
        if (near == 0) return;
        const Point* rows = rows_.block(k);
        for (int i = rows_.first(k); i < rows_.end(k); ++i) {
            const Point& p = rows[i - rows_.first(k)];
            const double a = rows_.step() * i;
            for (unsigned left = near; left != 0; left &= left - 1) {
                const int l = __builtin_ctz(left);
                if (squaredDistance(p, columnMiddle_[l]) > farRow_) continue;
                scanSamples(p, a, l);
            }
        }
    }

    void scanSamples(const Point& p, double a, int l) {
        const Point* columns = columns_.block(l);
        const int first = columns_.first(l);
        const double step2 = columns_.step();
        bool changed = false;
        for (int j = first; j < columns_.end(l); ++j) {
            changed |= sample(slots_, p, columns[j - first], a, step2 * j);
        }
        if (changed) updateReach();
    }

    CoarseOutline rows_;
    CoarseOutline columns_;
    double initial_;
    Slot slots_[3];

    double rowRadius_ = 0;
    double columnRadius_ = 0;
    Point columnMiddle_[kMostBlocks];
    double middleSquare_[kMostBlocks][kMostBlocks];
    int seedRow_ = 0;
    int seedColumn_ = 0;
    double limit_ = kInfinity;  // the seed's third smallest distance
    double farPair_ = kInfinity;
    double farRow_ = kInfinity;
};

}  // namespace

void scanCoarseGrid(const TiltedOutline& current, const TiltedOutline& stored, const Counts& counts,
                    double initial, Pair* slots) {
    CoarseScan scan(current, stored, counts, initial);
    scan.run();
    for (int k = 0; k < 3; ++k) {
        slots[k] = {scan.slots()[k].d, scan.slots()[k].a, scan.slots()[k].b};
    }
}

}  // namespace discveil::search
