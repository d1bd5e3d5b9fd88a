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
// farther from the column block's middle than its radius and `least`.
// Before any of that, a block of rows, and then each of its rows, whose
// place in the stored curve's own frame puts it farther than `least` from
// the whole stored curve is left out (OutlineFrame). A block's points are
// formed when it is first looked at; most are never formed.
#include "occlusion/search/coarse_scan.h"

#include <cmath>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    int row;   // the sample's indices on the two curves
    int column;
};

// Keeps a sample by the slot rules; every comparison strict.
void keep(Slot* slots, const Slot& sample) {
    if (sample.d < slots[0].d) {
        slots[2] = slots[1];
        slots[1] = slots[0];
        slots[0] = sample;
    } else if (sample.d < slots[1].d) {
        slots[2] = slots[1];
        slots[1] = sample;
    } else if (sample.d < slots[2].d) {
        slots[2] = sample;
    }
}

// ------------------------------------------------------- squared distances
//
// The squared distances from a point p to n points (x[j], y[j]), n <= 32,
// each (p.x - x[j])^2 + (p.y - y[j])^2 as squaredDistance forms it; the
// result is a mask with bit j set where the square passes the kernel's test.
// SSE2 forms two at a time: its packed subtraction, multiplication and
// addition round each lane as the scalar operations do, so the squares are
// the same bits.
constexpr int kBlock = 8;

inline double squareFrom(double px, double py, double x, double y) {
    const double dx = px - x;
    const double dy = py - y;
    return dx * dx + dy * dy;
}

// Bits of the squares below `limit`; the squares go to s[0..n).
inline unsigned squaresBelow(const double* x, const double* y, int n, double px, double py,
                             double limit, double* s) {
    unsigned bits = 0;
    int j = 0;
#if defined(__SSE2__)
    const __m128d X = _mm_set1_pd(px);
    const __m128d Y = _mm_set1_pd(py);
    const __m128d L = _mm_set1_pd(limit);
    for (; j + 2 <= n; j += 2) {
        const __m128d dx = _mm_sub_pd(X, _mm_loadu_pd(x + j));
        const __m128d dy = _mm_sub_pd(Y, _mm_loadu_pd(y + j));
        const __m128d square = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
        _mm_storeu_pd(s + j, square);
        bits |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(square, L))) << j;
    }
#endif
    for (; j < n; ++j) {
        s[j] = squareFrom(px, py, x[j], y[j]);
        if (s[j] < limit) bits |= 1u << j;
    }
    return bits;
}

// Bits of the squares not above `far`.
inline unsigned squaresNotAbove(const double* x, const double* y, int n, double px, double py,
                                double far) {
    unsigned bits = 0;
    int j = 0;
#if defined(__SSE2__)
    const __m128d X = _mm_set1_pd(px);
    const __m128d Y = _mm_set1_pd(py);
    const __m128d F = _mm_set1_pd(far);
    for (; j + 2 <= n; j += 2) {
        const __m128d dx = _mm_sub_pd(X, _mm_loadu_pd(x + j));
        const __m128d dy = _mm_sub_pd(Y, _mm_loadu_pd(y + j));
        const __m128d square = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
        bits |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmpngt_pd(square, F))) << j;
    }
#endif
    for (; j < n; ++j) {
        if (!(squareFrom(px, py, x[j], y[j]) > far)) bits |= 1u << j;
    }
    return bits;
}

// Bits of values[0..n) not above `far`.
inline unsigned valuesNotAbove(const double* values, int n, double far) {
    unsigned bits = 0;
    int j = 0;
#if defined(__SSE2__)
    const __m128d F = _mm_set1_pd(far);
    for (; j + 2 <= n; j += 2) {
        const __m128d v = _mm_loadu_pd(values + j);
        bits |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmpngt_pd(v, F))) << j;
    }
#endif
    for (; j < n; ++j) {
        if (!(values[j] > far)) bits |= 1u << j;
    }
    return bits;
}

inline int lowestBit(unsigned bits) { return __builtin_ctz(bits); }

// ------------------------------------------------------------------ blocks

// Coordinates up to about this size keep every square and sum of squares
// finite (up to 1e153 would).
constexpr double kLargestCoordinate = 1e150;

constexpr int kMostBlocks = (kCoarseLead + kBlock - 1) / kBlock;
static_assert(kMostBlocks <= 32, "the blocks of a curve are one 32-bit mask");
static_assert(kBlock <= 32, "the samples of a block are one 32-bit mask");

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
    int length(int k) const { return k + 1 < blocks_ ? kBlock : count_ - k * kBlock; }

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

    // How far a computed point lies at most from the exact ellipse's point
    // of its angle (see above): the refinement's bound, which holds for
    // points formed from the tables as for points formed anew.
    double pointError() const { return boundsOf(curve_).pointError; }

    // The radius of every block about its middle point (see above).
    double blockRadius() const {
        const TiltedOutline& c = curve_;
        const double pointError = this->pointError();
        const double larger =
            std::fabs(c.R()) > std::fabs(c.HR()) ? std::fabs(c.R()) : std::fabs(c.HR());
        const double speed =
            larger * std::sqrt(c.cosTilt() * c.cosTilt() + c.sinTilt() * c.sinTilt()) * (1 + 1e-9);
        const int half = (count_ < kBlock ? count_ : kBlock) / 2;
        return (speed * (half * step_ + 1e-15) + 2 * pointError) * kGrow + kTiny;
    }

    // The middle point of block k, the one at index first + length / 2.
    Point middle(int k) const { return pointAt(first(k) + length(k) / 2); }

    // Forms the points of block k, once.
    void form(int k) {
        if (formed_[k]) return;
        const int end = first(k) + length(k);
        for (int j = first(k); j < end; ++j) {
            const Point p = pointAt(j);
            x_[j] = p.x;
            y_[j] = p.y;
        }
        formed_[k] = true;
    }

    // The coordinates of the formed points.
    const double* x() const { return x_; }
    const double* y() const { return y_; }

    // Sample j's point with its cosine and sine, as sampleAt forms it of
    // the same angle.
    Sampled sampleAt(int j) const {
        const double c = table_.cosine[j];
        const double s = table_.sine[j];
        return {curve_.at(c, s), c, s};
    }

  private:
    Point pointAt(int j) const { return curve_.at(table_.cosine[j], table_.sine[j]); }

    const TiltedOutline& curve_;
    int count_;
    double step_;
    TurnTable table_{nullptr, nullptr};
    int blocks_;
    bool formed_[kMostBlocks] = {};
    double x_[kCoarseLead];
    double y_[kCoarseLead];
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

// Where a point lies against the whole stored curve, from the point's place
// in the curve's own frame. With E(t) = centre + M (cos t, sin t) as above,
// g = M^-1 (p - centre) and m the smaller singular value of M, min(|R|, |H R|)
// sqrt(cT^2 + sT^2): p - E(t) = M (g - (cos t, sin t)), so |p - E(t)| >=
// m |g - (cos t, sin t)| >= m | |g| - 1 |. A point whose |g| is farther from 1
// than (r + the stored points' error + least) / m is farther than `least`
// from every stored point, and so is every point within r of it.
//
// The frame is formed as w = (vx cT + vy sT, vy cT - vx sT) from v = p -
// centre, g = (w.x / (R q), w.y / (H R q)), q = cT^2 + sT^2 computed, and
// G = g.x^2 + g.y^2. Each step rounds by a unit of its operands; through
// the cancellations in w and the scaling the computed g differs from the
// exact one by at most (5 k + 7) units relative, k = max(|R|, |H R|) /
// min(|R|, |H R|), so sqrt(G) lies within 1e-9 relative of |g| while k is
// at most 1e6. While |v| / m stays below 1e140 (m against a bound of every
// |v|) no square can overflow, and an underflow moves |g| by far less than
// 1e-100. Outside these ranges (very flat curves, a zero radius, a tiny
// curve far from the origin) the frame is not used.
class OutlineFrame {
  public:
    bool prepare(const TiltedOutline& stored, double pointError, double span) {
        const double a = std::fabs(stored.R());
        const double b = std::fabs(stored.HR());
        const double smaller = a < b ? a : b;
        const double larger = a < b ? b : a;
        const double q = stored.cosTilt() * stored.cosTilt() + stored.sinTilt() * stored.sinTilt();
        lowest_ = smaller * std::sqrt(q) * (1 - 1e-9);
        if (!(smaller > 0 && larger <= 1e6 * smaller && lowest_ > span * 1e-140)) return false;
        x0_ = stored.x();
        y0_ = stored.y();
        c_ = stored.cosTilt();
        s_ = stored.sinTilt();
        ax_ = 1 / (stored.R() * q);
        ay_ = 1 / (stored.HR() * q);
        pointError_ = pointError;
        return true;
    }

    // The bounds of G for points farther than `least` from every stored
    // point, with every point within `radius` of them: G above `above` or
    // below `below`.
    void bounds(double radius, double least, double& above, double& below) const {
        constexpr double kMargin = 1e-8;  // far above 1e-9 and every rounding here
        const double reach = (radius + pointError_ + least * kGrow + kTiny) * kGrow;
        const double share = reach / lowest_;
        const double outer = (1 + share + 1e-100) * (1 + 2 * kMargin);
        above = outer * outer * (1 + kMargin);
        const double inner = (1 - share) * (1 - 2 * kMargin) - 1e-100;
        below = inner > 0 ? inner * inner * (1 - kMargin) : -1;
    }

    // Bits of the n points (x[j], y[j]) whose G is neither above `above` nor
    // below `below`: the points that may lie near the stored curve. G goes
    // to squares[0..n).
    unsigned near(const double* x, const double* y, int n, double above, double below,
                  double* squares) const {
        unsigned bits = 0;
        int j = 0;
#if defined(__SSE2__)
        const __m128d X0 = _mm_set1_pd(x0_);
        const __m128d Y0 = _mm_set1_pd(y0_);
        const __m128d C = _mm_set1_pd(c_);
        const __m128d S = _mm_set1_pd(s_);
        const __m128d AX = _mm_set1_pd(ax_);
        const __m128d AY = _mm_set1_pd(ay_);
        const __m128d HI = _mm_set1_pd(above);
        const __m128d LO = _mm_set1_pd(below);
        for (; j + 2 <= n; j += 2) {
            const __m128d vx = _mm_sub_pd(_mm_loadu_pd(x + j), X0);
            const __m128d vy = _mm_sub_pd(_mm_loadu_pd(y + j), Y0);
            const __m128d gx = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(vx, C), _mm_mul_pd(vy, S)), AX);
            const __m128d gy = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(vy, C), _mm_mul_pd(vx, S)), AY);
            const __m128d g = _mm_add_pd(_mm_mul_pd(gx, gx), _mm_mul_pd(gy, gy));
            _mm_storeu_pd(squares + j, g);
            const __m128d far = _mm_or_pd(_mm_cmpgt_pd(g, HI), _mm_cmplt_pd(g, LO));
            bits |= static_cast<unsigned>(_mm_movemask_pd(far) ^ 3) << j;
        }
#endif
        for (; j < n; ++j) {
            const double vx = x[j] - x0_;
            const double vy = y[j] - y0_;
            const double gx = (vx * c_ + vy * s_) * ax_;
            const double gy = (vy * c_ - vx * s_) * ay_;
            squares[j] = gx * gx + gy * gy;
            if (!(squares[j] > above || squares[j] < below)) bits |= 1u << j;
        }
        return bits;
    }

  private:
    double lowest_ = 0;  // at most m, the smaller singular value of M
    double x0_ = 0, y0_ = 0, c_ = 0, s_ = 0, ax_ = 0, ay_ = 0;
    double pointError_ = 0;
};

class CoarseScan {
  public:
    CoarseScan(const TiltedOutline& current, const TiltedOutline& stored, const Counts& counts,
               double initial)
        : current_(current),
          stored_(stored),
          rows_(current, counts.current),
          columns_(stored, counts.stored),
          initial_(initial) {
        for (Slot& slot : slots_) slot = {initial, 0, 0, kInfinity, 0, 0};
    }

    void run() {
        if (rows_.count() == 0 || columns_.count() == 0) return;
        const bool bounded = std::isfinite(initial_) && rows_.boundable() && columns_.boundable();
        if (!bounded) {
            for (int k = 0; k < columns_.blocks(); ++k) columns_.form(k);
            for (int k = 0; k < rows_.blocks(); ++k) {
                rows_.form(k);
                for (int i = rows_.first(k); i < rows_.first(k) + rows_.length(k); ++i) {
                    for (int l = 0; l < columns_.blocks(); ++l) scanSamples(i, l);
                }
            }
            return;
        }
        rowRadius_ = rows_.blockRadius();
        columnRadius_ = columns_.blockRadius();
        formMiddles();
        framed_ = frame_.prepare(stored_, columns_.pointError(), span());
        seed(framed_ ? closestToOutline() : closestPair());
        for (int k = 0; k < rows_.blocks(); ++k) scanRowBlock(k);
    }

    const Slot* slots() const { return slots_; }

    // The points of slot k, with the cosines and sines they were formed
    // from (the angles of a slot never kept are those of the samples 0).
    Sampled row(int k) const { return rows_.sampleAt(slots_[k].row); }
    Sampled column(int k) const { return columns_.sampleAt(slots_[k].column); }
    bool sampled() const { return rows_.count() > 0 && columns_.count() > 0; }

  private:
    // At least |p.x - centre.x| + |p.y - centre.y| of every point p of the
    // grid: each coordinate exceeds its centre's by at most 2 (|R| + |H R|).
    double span() const {
        const double reach = 2 * (std::fabs(current_.R()) + std::fabs(current_.HR()));
        return 2 * (std::fabs(current_.x()) + std::fabs(current_.y()) + 2 * reach +
                    std::fabs(stored_.x()) + std::fabs(stored_.y()));
    }

    void formMiddles() {
        for (int l = 0; l < columns_.blocks(); ++l) {
            const Point m = columns_.middle(l);
            columnMiddleX_[l] = m.x;
            columnMiddleY_[l] = m.y;
        }
        for (int k = 0; k < rows_.blocks(); ++k) {
            const Point m = rows_.middle(k);
            rowMiddleX_[k] = m.x;
            rowMiddleY_[k] = m.y;
            squared_[k] = false;
        }
    }

    // The squared distances of row block k's middle to every column block's.
    const double* middleSquares(int k) {
        double* const squares = middleSquare_[k];
        if (!squared_[k]) {
            // Only the squares are wanted, not the mask.
            squaresBelow(columnMiddleX_, columnMiddleY_, columns_.blocks(), rowMiddleX_[k],
                         rowMiddleY_[k], 0, squares);
            squared_[k] = true;
        }
        return squares;
    }

    // The block pair whose middles lie closest, of all.
    std::pair<int, int> closestPair() {
        std::pair<int, int> closest{0, 0};
        double least = kInfinity;
        for (int k = 0; k < rows_.blocks(); ++k) {
            const double* squares = middleSquares(k);
            for (int l = 0; l < columns_.blocks(); ++l) {
                if (squares[l] < least) {
                    least = squares[l];
                    closest = {k, l};
                }
            }
        }
        return closest;
    }

    // The row block whose middle looks closest to the stored curve, with the
    // column block closest to it: only a guess, any pair would do.
    std::pair<int, int> closestToOutline() {
        frame_.near(rowMiddleX_, rowMiddleY_, rows_.blocks(), kInfinity, -1, middleFrame_);
        int row = 0;
        for (int k = 1; k < rows_.blocks(); ++k) {
            if (std::fabs(middleFrame_[k] - 1) < std::fabs(middleFrame_[row] - 1)) row = k;
        }
        const double* squares = middleSquares(row);
        int column = 0;
        for (int l = 1; l < columns_.blocks(); ++l) {
            if (squares[l] < squares[column]) column = l;
        }
        return {row, column};
    }

    // The third smallest distance of the seed's samples: the final third
    // slot can be no larger. NaN squares never get in, so the value is a
    // distance of the grid (or +inf).
    void seed(std::pair<int, int> blocks) {
        const int row = blocks.first;
        const int column = blocks.second;
        rows_.form(row);
        columns_.form(column);
        const int firstRow = rows_.first(row);
        const int firstColumn = columns_.first(column);
        const int columnCount = columns_.length(column);
        const double* x = columns_.x() + firstColumn;
        const double* y = columns_.y() + firstColumn;
        double smallest[3] = {kInfinity, kInfinity, kInfinity};
        for (int i = firstRow; i < firstRow + rows_.length(row); ++i) {
            double s[kBlock];
            unsigned smaller =
                squaresBelow(x, y, columnCount, rows_.x()[i], rows_.y()[i], smallest[2], s);
            for (; smaller != 0; smaller &= smaller - 1) {
                const double v = s[lowestBit(smaller)];
                if (v < smallest[0]) {
                    smallest[2] = smallest[1];
                    smallest[1] = smallest[0];
                    smallest[0] = v;
                } else if (v < smallest[1]) {
                    smallest[2] = smallest[1];
                    smallest[1] = v;
                } else if (v < smallest[2]) {
                    smallest[2] = v;
                }
            }
        }
        limit_ = std::sqrt(smallest[2]);
        updateReach();
    }

    // The far tests for the smaller of the two bounds.
    void updateReach() {
        const double least = slots_[2].d < limit_ ? slots_[2].d : limit_;
        farPair_ = farSquare(rowRadius_ + columnRadius_, least);
        farRow_ = farSquare(columnRadius_, least);
        if (framed_) {
            frame_.bounds(rowRadius_, least, blockAbove_, blockBelow_);
            frame_.bounds(0, least, rowAbove_, rowBelow_);
        }
    }

    // The samples of row block k, in order: of the rows that may lie near
    // the stored curve and the column blocks not far from the row block,
    // those pairs whose row is not far from the column block's middle.
    void scanRowBlock(int k) {
        if (framed_) {
            const double g = middleFrame_[k];
            if (g > blockAbove_ || g < blockBelow_) return;
        }
        rows_.form(k);
        const int first = rows_.first(k);
        const double* x = rows_.x() + first;
        const double* y = rows_.y() + first;
        const int count = rows_.length(k);
        unsigned rows = (1u << count) - 1;
        if (framed_) {
            double g[kBlock];
            rows = frame_.near(x, y, count, rowAbove_, rowBelow_, g);
            if (rows == 0) return;
        }
        unsigned near = valuesNotAbove(middleSquares(k), columns_.blocks(), farPair_);
        if (near == 0) return;
        unsigned nearRows[kMostBlocks];
        unsigned anyRow = 0;
        for (unsigned left = near; left != 0; left &= left - 1) {
            const int l = lowestBit(left);
            nearRows[l] =
                rows & squaresNotAbove(x, y, count, columnMiddleX_[l], columnMiddleY_[l], farRow_);
            if (nearRows[l] == 0) {
                near &= ~(1u << l);
            } else {
                columns_.form(l);
                anyRow |= nearRows[l];
            }
        }
        for (; anyRow != 0; anyRow &= anyRow - 1) {
            const int r = lowestBit(anyRow);
            for (unsigned left = near; left != 0; left &= left - 1) {
                const int l = lowestBit(left);
                if (nearRows[l] >> r & 1) scanSamples(first + r, l);
            }
        }
    }

    // The samples of row i and column block l, in order.
    void scanSamples(int i, int l) {
        const int first = columns_.first(l);
        double s[kBlock];
        unsigned closer =
            squaresBelow(columns_.x() + first, columns_.y() + first, columns_.length(l),
                         rows_.x()[i], rows_.y()[i], slots_[2].s, s);
        if (closer == 0) return;
        // sqrt is correctly rounded, hence monotone: a square not below the
        // third slot's gives a distance not below the third slot's, which no
        // strict comparison lets in.
        const double a = rows_.step() * i;
        for (; closer != 0; closer &= closer - 1) {
            const int j = lowestBit(closer);
            if (!(s[j] < slots_[2].s)) continue;
            keep(slots_, {std::sqrt(s[j]), a, columns_.step() * (first + j), s[j], i, first + j});
        }
        updateReach();
    }

    const TiltedOutline& current_;
    const TiltedOutline& stored_;
    CoarseOutline rows_;
    CoarseOutline columns_;
    double initial_;
    Slot slots_[3];

    double rowRadius_ = 0;
    double columnRadius_ = 0;
    double rowMiddleX_[kMostBlocks];
    double rowMiddleY_[kMostBlocks];
    double columnMiddleX_[kMostBlocks];
    double columnMiddleY_[kMostBlocks];
    bool squared_[kMostBlocks];
    double middleSquare_[kMostBlocks][kMostBlocks];
    double middleFrame_[kMostBlocks];  // G of each row block's middle
    OutlineFrame frame_;
    bool framed_ = false;

    double limit_ = kInfinity;  // the seed's third smallest distance
    double farPair_ = kInfinity;
    double farRow_ = kInfinity;
    double blockAbove_ = kInfinity;
    double blockBelow_ = -1;
    double rowAbove_ = kInfinity;
    double rowBelow_ = -1;
};
}  // namespace

void scanCoarseGrid(const TiltedOutline& current, const TiltedOutline& stored, const Counts& counts,
                    double initial, Pair* slots, Sampled* rows, Sampled* columns) {
    CoarseScan scan(current, stored, counts, initial);
    scan.run();
    for (int k = 0; k < 3; ++k) {
        slots[k] = {scan.slots()[k].d, scan.slots()[k].a, scan.slots()[k].b};
        if (scan.sampled()) {
            rows[k] = scan.row(k);
            columns[k] = scan.column(k);
        }
    }
}

}  // namespace discveil::search
