// The intersection search, evaluated without repeating work.
//
// Every distance that decides something is formed from the same operands by
// the same operations, in the same order, as the plain rules say: outline
// point u = cos(t) * R, w = sin(t) * (H * R), rotated by the tilt, centre
// added; dx = (current point x) - (stored point x) and so on. What changes is
// only how often a value is computed and which samples are visited:
//
// - The tilt's cosine and sine are formed once per curve and call. They are
//   of the identical argument (T * PAI) / 180 in every rotation.
// - Cosine and sine of the coarse angles step * i depend only on the sample
//   count; they are kept per count across calls (the same argument again).
// - The stored curve's coarse points do not depend on the row: formed once.
// - A refinement stage's columns b0, b0 + step, ... are the same sequence of
//   additions in every row: formed once per stage, on first use.
// - A sample is compared by its squared distance s first. sqrt is correctly
//   rounded, hence monotone: s >= (the s of a kept distance) gives a distance
//   >= the kept one, which no strict comparison lets in.
// - Coarse rows and column blocks whose every distance is proven, with
//   margins for all rounding, to exceed a value at least as large as the
//   final third slot are not visited (see CoarseScan). Such samples can
//   never stand in the final slots, and the slots are the three smallest
//   distances in order of arrival, so leaving them out changes nothing.
// - In a refinement stage, rows, columns and samples that provably can
//   neither end as the stage's best nor end their row early are not visited,
//   and their points are never formed (see Refinement). The stage's result
//   is the first smallest distance among the samples that the rows reach,
//   and which samples the rows reach depends only on the 1e-5 test.
#include "occlusion/cross_search.h"

#include <cmath>
#include <limits>

#include "occlusion/arc_table.h"

namespace discveil {
namespace {

// Samples a whole curve gets at most in the coarse scan and in the re-seeded
// refinement passes, and what the other curve gets at equal radii.
constexpr int kCoarseLead = 150;
constexpr int kCoarseFollow = 120;
constexpr int kReseedLead = 100;
constexpr int kReseedFollow = 80;
constexpr int kGrid = 20;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Truncates a sample count toward zero. A NaN or negative ratio gives 0;
// a ratio above the follower's count is possible only with negative radii
// and is held at that count, so the scan stays bounded on any input.
int sampleCount(double ratio, int most) {
    if (!(ratio >= 0)) return 0;
    if (ratio >= most) return most;
    return static_cast<int>(ratio);
}

struct Counts {
    int current;
    int stored;
};

Counts countsFor(double CR, double Dr0, int lead, int follow) {
    if (Dr0 > CR) return {sampleCount((follow * CR) / Dr0, follow), lead};
    return {lead, sampleCount((follow * Dr0) / CR, follow)};
}

double degreesToRadians(double degrees) { return (degrees * PAI) / 180; }

double toDegrees(double radians) { return (radians * 180) / PAI; }

// The initial distance 2 * (CR + Dr0). When both radii are NaN, which NaN an
// addition passes on depends on which operand the machine instruction has
// first, and the compiler may swap the operands of an addition. The sum is
// pinned to the left operand's NaN, as the plain left-to-right evaluation
// gives it on SSE2; with at most one NaN there is no choice to pin.
double initialDistance(double CR, double Dr0) {
    if (std::isnan(CR)) return 2 * (CR + CR);
    return 2 * (CR + Dr0);
}

// An outline point with the centre added.
struct Point {
    double x;
    double y;
};

// A curve with its tilt's cosine and sine formed once.
class Curve {
  public:
    explicit Curve(const Outline& o) : x_(o.x), y_(o.y), R_(o.R), HR_(o.H * o.R) {
        const double tilt = (o.T * PAI) / 180;
        cos_ = std::cos(tilt);
        sin_ = std::sin(tilt);
    }

    // The point at a parameter angle whose cosine and sine are given.
    Point at(double cosT, double sinT) const {
        const double u = cosT * R_;
        const double w = sinT * HR_;
        return {x_ + (u * cos_ - w * sin_), y_ + (u * sin_ + w * cos_)};
    }

    // The derivative of the outline vector at a parameter angle whose
    // cosine and sine are given; for the bounds only.
    Point tangent(double cosT, double sinT) const {
        const double du = -(sinT * R_);
        const double dw = cosT * HR_;
        return {du * cos_ - dw * sin_, du * sin_ + dw * cos_};
    }

    double x() const { return x_; }
    double y() const { return y_; }
    double R() const { return R_; }
    double HR() const { return HR_; }
    double cosTilt() const { return cos_; }
    double sinTilt() const { return sin_; }

  private:
    double x_, y_, R_, HR_, cos_, sin_;
};

double squaredDistance(const Point& p, const Point& q) {
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    return dx * dx + dy * dy;
}

// Cosine and sine of the coarse angles ((360 / count) * PAI / 180) * i for
// one count, kept for the few counts met most recently. Counts are 1 to 150.
struct TurnTable {
    int count = 0;
    double cosine[kCoarseLead];
    double sine[kCoarseLead];
};

constexpr int kTurnTables = 4;

double coarseStep(int count) { return degreesToRadians(360.0 / count); }

const TurnTable& turnTable(int count) {
    thread_local TurnTable tables[kTurnTables];
    thread_local int next = 0;
    for (const TurnTable& t : tables) {
        if (t.count == count) return t;
    }
    TurnTable& t = tables[next];
    next = (next + 1) % kTurnTables;
    const double step = coarseStep(count);
    for (int i = 0; i < count; ++i) {
        const double a = step * i;
        t.cosine[i] = std::cos(a);
        t.sine[i] = std::sin(a);
    }
    t.count = count;
    return t;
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

// One sample of the coarse grid: the squared distance decides whether sqrt
// is needed at all.
inline void sample(Slot* slots, const Point& p, const Point& q, double a, double b) {
    const double s = squaredDistance(p, q);
    if (s >= slots[2].s) return;
    keep(slots, std::sqrt(s), s, a, b);
}

// Bounds with margins for rounding. A distance formed in double precision
// from float points differs from the exact distance of those points by a
// relative 4 units in the last place (2^-52 each), plus an absolute error
// below 1e-161 where squares fall into the subnormal range. The bounds below
// allow a relative 1e-10 and an absolute 1e-140, far above both, so every
// rounding of the bound's own arithmetic is covered as well.
constexpr double kGrow = 1 + 1e-10;
constexpr double kShrink = 1 - 1e-10;
constexpr double kTiny = 1e-140;
// Coordinates up to about this size keep every square and sum of squares
// finite (up to 1e153 would).
constexpr double kLargestCoordinate = 1e150;

// Every point of the curve stays within kLargestCoordinate, but for a
// rounding: |cos| and |sin| of a parameter angle are at most 1, those of the
// tilt are checked, so a coordinate exceeds its centre's by at most
// 2 (|R| + |H R|) and one rounding.
bool boundable(const Curve& c) {
    const double reach = 2 * (std::fabs(c.R()) + std::fabs(c.HR()));
    return std::fabs(c.cosTilt()) <= 1.5 && std::fabs(c.sinTilt()) <= 1.5 &&
           std::fabs(c.x()) + reach <= kLargestCoordinate &&
           std::fabs(c.y()) + reach <= kLargestCoordinate;
}

// The coarse scan. Rows and blocks of columns are left out only when every
// distance in them is certainly greater than a bound `limit` that is at least
// as large as the final third slot: `limit` is the third smallest distance of
// one row, which the full grid contains, or the running third slot.
class CoarseScan {
  public:
    static constexpr int kBlock = 8;

    CoarseScan(const Curve& current, const Curve& stored, const Counts& counts, double initial)
        : rows_(counts.current), columns_(counts.stored) {
        if (rows_ > 0) {
            const TurnTable& t1 = turnTable(rows_);
            for (int i = 0; i < rows_; ++i) row_[i] = current.at(t1.cosine[i], t1.sine[i]);
        }
        if (columns_ > 0) {
            const TurnTable& t2 = turnTable(columns_);
            for (int j = 0; j < columns_; ++j) column_[j] = stored.at(t2.cosine[j], t2.sine[j]);
        }
        step1_ = coarseStep(rows_);
        step2_ = coarseStep(columns_);
        for (Slot& slot : slots_) slot = {initial, 0, 0, kInfinity};
        bounded_ = columns_ >= 3 && std::isfinite(initial) && prepareBounds(current, stored);
    }

    void run() {
        if (rows_ <= 0 || columns_ <= 0) return;
        if (!bounded_) {
            for (int i = 0; i < rows_; ++i) scanRow(i, 0, columns_);
            return;
        }
        const double limit = probe();
        for (int i = 0; i < rows_; ++i) {
            const double least = leastBound(limit);
            if (rowIsFar(i, least)) continue;
            for (int k = 0; k < blocks_; ++k) {
                if (blockIsFar(i, k, leastBound(limit))) continue;
                const int first = k * kBlock;
                scanRow(i, first, first + kBlock < columns_ ? first + kBlock : columns_);
            }
        }
    }

    const Slot* slots() const { return slots_; }

  private:
    void scanRow(int i, int from, int to) {
        const double a = step1_ * i;
        const Point& p = row_[i];
        for (int j = from; j < to; ++j) sample(slots_, p, column_[j], a, step2_ * j);
    }

    // The smaller of the two bounds: a distance above it changes nothing.
    double leastBound(double limit) const { return slots_[2].d < limit ? slots_[2].d : limit; }

    // Squared distances are compared against squared bounds; a bound x on a
    // distance becomes the bound x * x on its square, with margins.
    static double squareAbove(double x) {
        return (x * kGrow + kTiny) * (x * kGrow + kTiny) * kGrow;
    }

    bool prepareBounds(const Curve& current, const Curve& stored) {
        if (!boundable(current) || !boundable(stored)) return false;
        // The stored curve's points lie in an annulus about its centre.
        const Point centre{stored.x(), stored.y()};
        // sqrt is monotone: the root of the least and of the largest square
        // are the least and the largest distance.
        double least = kInfinity;
        double most = 0;
        for (int j = 0; j < columns_; ++j) {
            const double r = squaredDistance(column_[j], centre);
            if (r < least) least = r;
            if (r > most) most = r;
        }
        centre_ = centre;
        innerRadius_ = std::sqrt(least) * kShrink - kTiny;
        outerRadius_ = std::sqrt(most) * kGrow + kTiny;
        // Blocks of kBlock columns, each in a circle about its middle column.
        blocks_ = (columns_ + kBlock - 1) / kBlock;
        for (int k = 0; k < blocks_; ++k) {
            const int first = k * kBlock;
            const int last = first + kBlock < columns_ ? first + kBlock : columns_;
            const Point middle = column_[(first + last) / 2];
            double radius = 0;
            for (int j = first; j < last; ++j) {
                const double r = squaredDistance(column_[j], middle);
                if (r > radius) radius = r;
            }
            blockCentre_[k] = middle;
            blockRadius_[k] = std::sqrt(radius) * kGrow + kTiny;
        }
        return true;
    }

    // A row whose point lies farther than `least` outside the annulus, or
    // farther than `least` inside it, has every distance above `least`.
    bool rowIsFar(int i, double least) const {
        const double s = squaredDistance(row_[i], centre_) * kShrink;
        if (s > squareAbove(outerRadius_ + least * kGrow)) return true;
        const double inside = (innerRadius_ - least * kGrow) * kShrink - kTiny;
        return inside > 0 && s * kGrow * kGrow < inside * inside * kShrink;
    }

    bool blockIsFar(int i, int k, double least) const {
        const double s = squaredDistance(row_[i], blockCentre_[k]) * kShrink;
        return s > squareAbove(blockRadius_[k] + least * kGrow);
    }

    // The third smallest distance of the row that looks closest to the
    // stored curve. The grid contains that row, so the final third slot can
    // be no larger.
    double probe() const {
        int chosen = 0;
        double closest = kInfinity;
        const double middle = 0.5 * (innerRadius_ + outerRadius_);
        const double middleSquare = middle * middle;
        for (int i = 0; i < rows_; ++i) {
            const double off = std::fabs(squaredDistance(row_[i], centre_) - middleSquare);
            if (off < closest) {
                closest = off;
                chosen = i;
            }
        }
        double smallest[3] = {kInfinity, kInfinity, kInfinity};
        for (int j = 0; j < columns_; ++j) {
            const double s = squaredDistance(row_[chosen], column_[j]);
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
        // NaN squares never get in, so the value is a distance of the row.
        return std::sqrt(smallest[2]);
    }

    int rows_;
    int columns_;
    double step1_ = 0;
    double step2_ = 0;
    Point row_[kCoarseLead];
    Point column_[kCoarseLead];
    Slot slots_[3];

    bool bounded_ = false;
    Point centre_{0, 0};
    double innerRadius_ = 0;
    double outerRadius_ = 0;
    int blocks_ = 0;
    Point blockCentre_[(kCoarseLead + kBlock - 1) / kBlock];
    double blockRadius_[(kCoarseLead + kBlock - 1) / kBlock];
};

struct PassRule {
    int stages;
    int windowSteps;  // m: the window starts this many old steps below the best angle
    int shrink;       // f: a stage's step is (step x f) / 20
    bool traced;
};

struct PassResult {
    double a;
    double b;
    double d;
};

// Bounds for the refinement grids.
//
// What a stage does. Its rows always run; a row visits its samples in order
// and ends after the first one below 1e-5, so which samples a row reaches
// depends on the 1e-5 test alone. The running best is the first smallest
// distance met so far, so after the stage best and its angle pair are those
// of the first smallest distance among the incoming best and the samples
// reached. A reached sample that is certainly farther than some sample that
// is certainly reached, or not below the running best, cannot be that one;
// if it also certainly does not end its row it need not be visited. A row
// none of whose samples can be that one changes nothing, whether or not it
// would end early; so does a row whose samples up to one that certainly ends
// it cannot be that one. Such rows are never formed.
//
// The models. A stage lies close to the pass's best pair (a*, b*), whose
// points and tangents are known. Let E be a curve's exact ellipse made with
// the same R, H * R and tilt cosine and sine as the computed points. For a
// grid angle a = a* + da
//
//     point(a) = point(a*) + E'(a*) da + r + e,   |r| <= K da^2 / 2,
//
// where K = |R| + |H R| (times 1 + 1e-9) bounds |E'| and |E''|, and the
// computed point's error e is at most pointError at a and at a*; the
// computed tangent differs from E'(a*) by at most tangentError. Both allow
// cos and sin an absolute error of kTrigError = 1e-13, about a thousand
// units in the last place (the C libraries the program is built with stay
// within one), and 18 units of 2^-53 per operand magnitude for the point's
// own few roundings. The same holds on the second curve with b.
//
// A sample's exact distance is then at least the distance of the linear
// models minus all error terms: the first curve's (or none, when the row's
// point is formed) plus the column's. The model distance is at least its
// component across the second curve's tangent, and at least the one along
// it; both, and their roundings, are bounded with margins of 1e-12 relative,
// 1.001 on the error terms and kTiny absolute. The computed distance is at
// least the exact one times 1 - 4 units, less an underflow error far below
// kTiny: so a bound that reaches above(best) proves that the sample is not
// below best, and one that reaches above(1e-5) that it does not end its row;
// an upper bound under below(1e-5) proves that it does.
//
// The probe. While best is above 1e-5, the sample nearest to the models'
// crossing is evaluated first; if no earlier sample of its row can end the
// row, the scan reaches it, and no sample farther than it can end as the
// stage's best.
//
// Far rows come in runs: on one side of the tangent line the across
// component is linear in da and the error terms are convex, so the bound is
// concave in da and rows between two far rows on the same side are far.
//
// The bounds are used only where every value is finite and of moderate size;
// elsewhere every sample is visited.
constexpr double kUnit = 0x1p-53;
constexpr double kTrigError = 1e-13;
constexpr double kLargestAngle = 1e3;
constexpr double kLargestRadius = 1e100;

struct CurveBounds {
    double K;             // bound of |E''| (and of |E'|)
    double pointError;    // bound of |computed point - E|
    double tangentError;  // bound of |computed tangent - E'|
};

CurveBounds boundsOf(const Curve& c) {
    const double size = std::fabs(c.R()) + std::fabs(c.HR());
    return {
        size * (1 + 1e-9),
        2 * kTrigError * size + 18 * kUnit * (std::fabs(c.x()) + std::fabs(c.y()) + size) + kTiny,
        2 * kTrigError * size + 18 * kUnit * size + kTiny};
}

bool moderate(const Curve& c) {
    return std::fabs(c.R()) <= kLargestRadius && std::fabs(c.HR()) <= kLargestRadius &&
           std::fabs(c.x()) <= kLargestRadius && std::fabs(c.y()) <= kLargestRadius &&
           std::isfinite(c.cosTilt()) && std::isfinite(c.sinTilt());
}

// What a lower bound must reach to prove a distance not below `value`, and
// what an upper bound must stay under to prove a distance below it.
double above(double value) { return value * (1 + 1e-12) + kTiny; }
double below(double value) { return value * (1 - 1e-12) - kTiny; }

// An outline point together with the cosine and sine it was formed from.
struct Sampled {
    Point p;
    double c;
    double s;
};

Sampled sampleAt(const Curve& curve, double t) {
    const double c = std::cos(t);
    const double s = std::sin(t);
    return {curve.at(c, s), c, s};
}

class Refinement {
  public:
    Refinement(const Curve& current, const Curve& stored, int isTest, Sinks& sinks)
        : current_(current),
          stored_(stored),
          isTest_(isTest),
          sinks_(sinks),
          bounds1_(boundsOf(current)),
          bounds2_(boundsOf(stored)),
          boundable_(moderate(current) && moderate(stored)) {}

    PassResult run(const Slot& slot, double deg1, double deg2, const PassRule& rule,
                   double initialBest) {
        double rad1 = degreesToRadians(deg1);
        double rad2 = degreesToRadians(deg2);
        best_ = initialBest;
        bestSquare_ = kInfinity;  // the squared distance best came from
        bestA_ = slot.a;
        bestB_ = slot.b;
        bounded_ = boundable_ && std::isfinite(initialBest) && std::fabs(slot.a) <= kLargestAngle &&
                   std::fabs(slot.b) <= kLargestAngle;
        if (bounded_) {
            bestRow_ = sampleAt(current_, bestA_);
            bestColumn_ = sampleAt(stored_, bestB_);
        }
        for (int k = 0; k < rule.stages; ++k) {
            const double start1 = rule.windowSteps == 1 ? bestA_ - rad1 : bestA_ - (rad1 + rad1);
            const double start2 = rule.windowSteps == 1 ? bestB_ - rad2 : bestB_ - (rad2 + rad2);
            deg1 = (deg1 * rule.shrink) / 20;
            deg2 = (deg2 * rule.shrink) / 20;
            rad1 = degreesToRadians(deg1);
            rad2 = degreesToRadians(deg2);
            if (rule.traced && isTest_ > 0) {
                sinks_.fpw.print(
                    "# j(%d) deg_a1(%.4f) deg_a2(%.4f)  div1(%d) div2(%d)  len21(%.8f)\n", k, deg1,
                    deg2, kGrid, kGrid, best_);
            }
            if (k == 4 && best_ > 0.01) break;
            stage(start1, rad1, start2, rad2);
        }
        return {bestA_, bestB_, best_};
    }

  private:
    // A formed row point against the second curve's model: the distances
    // across and along its tangent from the stage's column point.
    struct RowModel {
        double across;
        double along;
        double rounding;

        // A lower bound of a sample's distance from a lower bound of its
        // model distance and the sample's error terms. The floating-point
        // evaluation is monotone in both arguments.
        double lower(double modelDistance, double slack) const {
            return modelDistance * (1 - 1e-12) - (slack + rounding) * 1.001 - kTiny;
        }
        // An upper bound from the model distance itself.
        double upper(double modelDistance, double slack) const {
            return modelDistance * (1 + 1e-12) + (slack + rounding) * 1.001 + kTiny;
        }
    };

    // The grid of one stage: rows a = start1, a + rad1, ...; columns
    // b = start2, b + rad2, ..., the same additions in every row.
    void stage(double start1, double rad1, double start2, double rad2) {
        double b = start2;
        for (int j = 0; j < kGrid; ++j) {
            columnAngle_[j] = b;
            formed_[j] = false;
            b = b + rad2;
        }
        const bool bounded = bounded_ && prepareStage(start1, rad1, rad2);
        limit_ = kInfinity;
        probed_ = false;
        updateReach();
        if (bounded && best_ > kCrossingDistance) probe(start1, rad1, start2, rad2);
        double rowAngle[kGrid];
        double a = start1;
        for (int row = 0; row < kGrid; ++row) {
            rowAngle[row] = a;
            a = a + rad1;
        }
        for (int row = 0; row < kGrid; ++row) {
            if (!bounded) {
                scanRow(rowAngle[row], false);
                continue;
            }
            int side = 0;
            if (rowIsFar(rowAngle[row], side)) {
                row = lastFarRow(rowAngle, row, side);
                continue;
            }
            if (!rowChangesNothing(rowAngle[row])) scanRow(rowAngle[row], true);
        }
    }

    // The far test below, for the rows after `row` (which passes it, its
    // model point on side `side` of the tangent line): the last row known to
    // pass. Rows between two passing rows on the same side pass as well:
    // on one side the model distance is linear in da and the error terms are
    // convex, so the bound is concave and its level set an interval. The
    // passing ends keep the model point far from the line, beyond every
    // rounding, so their sides are the exact sides.
    int lastFarRow(const double* rowAngle, int row, int side) const {
        auto far = [&](int r) {
            int s = 0;
            return rowIsFar(rowAngle[r], s) && s == side;
        };
        if (far(kGrid - 1)) return kGrid - 1;
        int lo = row;        // passes
        int hi = kGrid - 1;  // does not
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (far(mid)) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        return lo;
    }

    // A sample that the grid scan visits for certain, near where the models
    // put the crossing: the stage's best can end no higher than its
    // distance. Samples certainly farther than that cannot end as the
    // stage's best, whatever they would do to the running best, and are not
    // visited unless they might end their row. Worth its two points while
    // best is above the crossing distance; below it the rows end early.
    void probe(double start1, double rad1, double start2, double rad2) {
        // offset + tangent1 * da - tangent2 * db = 0, by Cramer's rule.
        const double det = tangent2_.x * tangent1_.y - tangent1_.x * tangent2_.y;
        if (!(std::fabs(det) > 0)) return;
        const double da = (offset_.x * tangent2_.y - tangent2_.x * offset_.y) / det;
        const double db = (offset_.x * tangent1_.y - tangent1_.x * offset_.y) / det;
        const double rowIndex = (originAngle_ + da - start1) / rad1 + 0.5;
        const double columnIndex = (originColumn_ + db - start2) / rad2 + 0.5;
        if (!(rowIndex >= 0 && rowIndex < kGrid && columnIndex >= 0 && columnIndex < kGrid)) return;
        const int r = static_cast<int>(rowIndex);
        const int j = static_cast<int>(columnIndex);
        double a = start1;
        for (int k = 0; k < r; ++k) a = a + rad1;
        probeAngle_ = a;
        probeRow_ = sampleAt(current_, a);
        probed_ = true;
        // The scan visits sample (r, j) unless an earlier sample of row r
        // ends the row; proven not to happen.
        const RowModel model = rowModel(probeRow_.p);
        for (int k = 0; k < j; ++k) {
            const double gap = std::fabs(model.along - along2(k));
            const double nearest = model.across > gap ? model.across : gap;
            if (!(model.lower(nearest, columnSlack(k)) >= above(kCrossingDistance))) return;
        }
        const double d = std::sqrt(squaredDistance(probeRow_.p, column(j).p));
        if (d < limit_) limit_ = d;
        updateReach();
    }

    // What a lower bound must reach for a sample that cannot end as the
    // stage's best: not below the running best, or beyond the probe.
    double improve() const { return improve_; }

    // Keeps improve() and the larger of it and the crossing bound current.
    void updateReach() {
        const double a = above(best_);
        const double b = above(limit_);
        improve_ = a < b ? a : b;
        const double c = above(kCrossingDistance);
        outOfReach_ = improve_ > c ? improve_ : c;
    }

    const Sampled& column(int j) {
        if (!formed_[j]) {
            column_[j] = sampleAt(stored_, columnAngle_[j]);
            formed_[j] = true;
        }
        return column_[j];
    }

    void scanRow(double a, bool bounded) {
        const Sampled row = probed_ && a == probeAngle_ ? probeRow_ : sampleAt(current_, a);
        RowModel model{};
        int first = 0;
        if (bounded) {
            model = rowModel(row.p);
            // No sample of the row can improve best: the row changes
            // nothing, whether or not one of its samples would end it.
            if (model.lower(model.across, largestColumnSlack_) >= improve()) return;
            first = columnsOutOfReach(model.across, model.along,
                                      (largestColumnSlack_ + model.rounding) * 1.001 + kTiny);
        }
        for (int j = first; j < kGrid; ++j) {
            if (bounded) {
                const double gap = std::fabs(model.along - along2(j));
                const double nearest = model.across > gap ? model.across : gap;
                // Beyond the column nearest to the row point the gaps only
                // grow (columns advance along the tangent): if no later
                // sample can improve best, the rest of the row changes nothing.
                if (along2(j) >= model.along &&
                    model.lower(nearest, largestColumnSlack_) >= improve()) {
                    return;
                }
                double bound = model.lower(nearest, columnSlack(j));
                if (!(bound >= outOfReach_)) {
                    // Closer: the model distance itself.
                    const double distance = std::sqrt(model.across * model.across + gap * gap);
                    bound = model.lower(distance, columnSlack(j));
                    if (bound >= improve()) {
                        if (bound >= above(kCrossingDistance)) continue;
                        // Not below best, and certainly below the crossing
                        // distance: the row ends here unimproved.
                        if (model.upper(distance, columnSlack(j)) <= below(kCrossingDistance)) {
                            return;
                        }
                    }
                } else {
                    continue;
                }
            }
            const Sampled& q = column(j);
            const double s = squaredDistance(row.p, q.p);
            // Neither below best nor below the crossing distance.
            if (s >= bestSquare_ && s >= kCrossingSquareAbove) continue;
            const double d = std::sqrt(s);
            if (d < best_) {
                best_ = d;
                bestSquare_ = s;
                bestA_ = a;
                bestB_ = columnAngle_[j];
                bestRow_ = row;
                bestColumn_ = q;
                updateReach();
            }
            if (d < kCrossingDistance) return;
        }
    }

    // Before the column nearest to a point the gaps only shrink, so the
    // columns that can neither end as the stage's best nor end the row form a
    // prefix; returns its length. `error` is the error allowance of the
    // largest column slack, which is below every column's own bound.
    int columnsOutOfReach(double across, double along, double error) const {
        const double reach = outOfReach_;
        auto out = [&](int j) {
            const double gap = along - along2(j);
            const double nearest = across > gap ? across : gap;
            return along2(j) <= along && nearest * (1 - 1e-12) - error >= reach;
        };
        // Start where the columns' even spacing puts the end of the prefix,
        // then step to it; `out` decides.
        const double needed = across * (1 - 1e-12) - error >= reach ? 0 : (reach + error) * 1.01;
        const double estimate = (along - needed - along2(0)) / columnSpacing_;
        int j = estimate > 0 ? (estimate < kGrid ? static_cast<int>(estimate) : kGrid) : 0;
        while (j > 0 && !out(j - 1)) --j;
        while (j < kGrid && out(j)) ++j;
        return j;
    }

    // Column j's offset along the second curve's tangent from the stage's
    // column point, which never decreases from one column to the next, and
    // the error terms of its model.
    double along2(int j) const { return length2_ * (columnAngle_[j] - originColumn_); }
    double columnSlack(int j) const {
        const double db = columnAngle_[j] - originColumn_;
        return columnSlackBase_ + columnSlackRate_ * std::fabs(db) + columnSlackCurve_ * (db * db);
    }

    RowModel rowModel(const Point& p) const {
        const double ux = p.x - target_.x;
        const double uy = p.y - target_.y;
        return {std::fabs(ux * tangent2_.y - uy * tangent2_.x) / length2_,
                (ux * tangent2_.x + uy * tangent2_.y) / length2_,
                16 * kUnit * (std::fabs(ux) + std::fabs(uy))};
    }

    // The stage's linear models about the best pair. False where the values
    // leave the range of the bounds.
    bool prepareStage(double start1, double rad1, double rad2) {
        if (!(rad1 > 0 && rad2 > 0)) return false;
        const double last1 = start1 + kGrid * std::fabs(rad1);
        if (!(std::fabs(start1) <= kLargestAngle && std::fabs(last1) <= kLargestAngle))
            return false;
        if (!(std::fabs(bestA_) <= kLargestAngle && std::fabs(bestB_) <= kLargestAngle))
            return false;
        // The columns increase, so the first and the last bound them all.
        if (!(std::fabs(columnAngle_[0]) <= kLargestAngle &&
              std::fabs(columnAngle_[kGrid - 1]) <= kLargestAngle)) {
            return false;
        }
        return centre(bestRow_, bestA_, bestColumn_, bestB_, rad2);
    }

    // Takes the models about the pair (a, b), whose points and their cosines
    // and sines are given. False, with the models unchanged, where the
    // tangents leave the range of the bounds.
    bool centre(const Sampled& row, double a, const Sampled& column, double b, double rad2) {
        const Point t1 = current_.tangent(row.c, row.s);
        const Point t2 = stored_.tangent(column.c, column.s);
        const double l1 = std::sqrt(t1.x * t1.x + t1.y * t1.y);
        const double l2 = std::sqrt(t2.x * t2.x + t2.y * t2.y);
        if (!(l2 > 1e-100 && l2 <= kLargestRadius * 4 && l1 <= kLargestRadius * 4)) return false;
        tangent1_ = t1;
        tangent2_ = t2;
        length1_ = l1;
        length2_ = l2;
        originAngle_ = a;
        originColumn_ = b;
        origin_ = row.p;
        target_ = column.p;
        offset_ = {origin_.x - target_.x, origin_.y - target_.y};

        // Per column: the offset along the second curve and its error terms.
        // The columns advance (rad2 > 0), so the offsets never decrease.
        columnSpacing_ = length2_ * rad2;
        columnSlackBase_ = 2 * bounds2_.pointError;
        columnSlackRate_ = bounds2_.tangentError + 16 * kUnit * length2_;
        columnSlackCurve_ = 0.5 * bounds2_.K * (1 + 1e-9);
        // The slack is convex in the column's offset, so its largest value
        // over the columns is at the first or the last; the factor covers
        // the rounding of the two evaluations (and of any other).
        const double first = columnSlack(0);
        const double last = columnSlack(kGrid - 1);
        largestColumnSlack_ = (first > last ? first : last) * (1 + 1e-12);
        // The first curve's model point at a + da, against the second
        // curve's tangent line: across = |acrossAt0 + acrossRate * da| and
        // along = alongAt0 + alongRate * da. Their roundings stay below
        // 10 units times the offset's and the tangent's sizes (times |da|).
        acrossAt0_ = (offset_.x * tangent2_.y - offset_.y * tangent2_.x) / length2_;
        acrossRate_ = (tangent1_.x * tangent2_.y - tangent1_.y * tangent2_.x) / length2_;
        alongAt0_ = (offset_.x * tangent2_.x + offset_.y * tangent2_.y) / length2_;
        alongRate_ = (tangent1_.x * tangent2_.x + tangent1_.y * tangent2_.y) / length2_;
        const double offsetSize = std::fabs(offset_.x) + std::fabs(offset_.y);
        const double tangentSize = std::fabs(tangent1_.x) + std::fabs(tangent1_.y);
        rowSlack_ = 2 * bounds1_.pointError + 16 * kUnit * offsetSize;
        rowSlackRate_ = bounds1_.tangentError + 48 * kUnit * tangentSize;
        rowSlackCurve_ = 0.5 * bounds1_.K * (1 + 1e-9);
        return true;
    }

    // No sample of the row can end as the stage's best: the first curve's
    // model point is far from the second curve's tangent line. `side`
    // receives the side of the line.
    bool rowIsFar(double a, int& side) const {
        const double da = a - originAngle_;
        const double signedAcross = acrossAt0_ + acrossRate_ * da;
        side = signedAcross > 0 ? 1 : -1;
        const double slack = rowSlack_ + rowSlackRate_ * std::fabs(da) + rowSlackCurve_ * (da * da);
        return std::fabs(signedAcross) * (1 - 1e-12) - (slack + largestColumnSlack_) * 1.001 -
                   kTiny >=
               improve();
    }

    // A row of the grid, before its point is formed: the first curve's model
    // point against the second curve's model columns. The row changes
    // nothing if the samples up to one that certainly ends the row (below
    // the crossing distance), or all of them, cannot end as the stage's best.
    bool rowChangesNothing(double a) const {
        const double da = a - originAngle_;
        const double across = std::fabs(acrossAt0_ + acrossRate_ * da);
        const double along = alongAt0_ + alongRate_ * da;
        // The first curve's error terms; each column adds its own.
        const double slack = rowSlack_ + rowSlackRate_ * std::fabs(da) + rowSlackCurve_ * (da * da);
        const double reach = improve();
        const double ends = below(kCrossingDistance);
        const int first =
            columnsOutOfReach(across, along, (slack + largestColumnSlack_) * 1.001 + kTiny);
        for (int j = first; j < kGrid; ++j) {
            const double gap = std::fabs(along - along2(j));
            const double nearest = across > gap ? across : gap;
            // Beyond the column nearest to the model point the gaps only grow.
            if (along2(j) >= along &&
                nearest * (1 - 1e-12) - (slack + largestColumnSlack_) * 1.001 - kTiny >= reach) {
                return true;
            }
            const double error = (slack + columnSlack(j)) * 1.001 + kTiny;
            double lower = nearest * (1 - 1e-12) - error;
            if (lower >= outOfReach_) continue;
            // Closer: the model distance itself.
            const double model = std::sqrt(across * across + gap * gap);
            lower = model * (1 - 1e-12) - error;
            if (!(lower >= reach)) return false;  // sample j might end as the stage's best
            if (lower >= above(kCrossingDistance)) continue;       // and does not end the row
            if (model * (1 + 1e-12) + error <= ends) return true;  // certainly ends the row
        }
        return true;
    }

    const Curve& current_;
    const Curve& stored_;
    const int isTest_;
    Sinks& sinks_;
    const CurveBounds bounds1_;
    const CurveBounds bounds2_;
    const bool boundable_;

    // The pass's state: its best distance, angle pair and the two points.
    double best_ = 0;
    double bestSquare_ = 0;
    double bestA_ = 0;
    double bestB_ = 0;
    bool bounded_ = false;
    Sampled bestRow_{};
    Sampled bestColumn_{};

    // The stage's columns and models.
    double columnAngle_[kGrid];
    bool formed_[kGrid];
    Sampled column_[kGrid];
    Point tangent1_{0, 0};
    Point tangent2_{0, 0};
    double length1_ = 0;
    double length2_ = 0;
    double limit_ = kInfinity;  // the stage's best ends no higher (see probe)
    double improve_ = kInfinity;
    double outOfReach_ = kInfinity;
    bool probed_ = false;
    double probeAngle_ = 0;
    Sampled probeRow_{};
    double originColumn_ = 0;
    double originAngle_ = 0;  // the best angles when the stage began: the models'
    Point origin_{0, 0};      // points, tangents and offsets are taken there
    Point target_{0, 0};
    Point offset_{0, 0};
    double largestColumnSlack_ = 0;
    double columnSpacing_ = 0;  // about along2(j + 1) - along2(j)
    double columnSlackBase_ = 0;
    double columnSlackRate_ = 0;
    double columnSlackCurve_ = 0;
    double acrossAt0_ = 0;
    double acrossRate_ = 0;
    double alongAt0_ = 0;
    double alongRate_ = 0;
    double rowSlack_ = 0;
    double rowSlackRate_ = 0;
    double rowSlackCurve_ = 0;
};

}  // namespace

void writeCandidateLines(const CrossCandidates& c, TextSink& fpw) {
    fpw.print("# 1-3 len1min(%.7f) bp1(%.1f) bbp1(%.1f) \n", c.len1min, toDegrees(c.bp1),
              toDegrees(c.bbp1));
    fpw.print("# 1-3 len2min(%.7f) bp2(%.1f) bbp2(%.1f) \n", c.len2min, toDegrees(c.bp2),
              toDegrees(c.bbp2));
    fpw.print("# 1-3 len3min(%.7f) bp3(%.1f) bbp3(%.1f)  yuko123ka(%d) \n", c.len3min,
              toDegrees(c.bp3), toDegrees(c.bbp3), c.yuko123ka);
}

bool CrossSearch(const Outline& current, const Outline& stored, int isTest, Sinks& sinks,
                 CrossCandidates& result) {
    const double CR = current.R;
    const double Dr0 = stored.R;
    const double initial = initialDistance(CR, Dr0);

    const Counts coarse = countsFor(CR, Dr0, kCoarseLead, kCoarseFollow);
    const Curve currentCurve(current);
    const Curve storedCurve(stored);

    Slot slots[3];
    {
        CoarseScan scan(currentCurve, storedCurve, coarse, initial);
        scan.run();
        for (int k = 0; k < 3; ++k) slots[k] = scan.slots()[k];
    }
    if (slots[0].d == initial) return false;
    if (isTest == 2) sinks.out.put("# 1st scan end \n");

    const double coarseDeg1 = 360.0 / coarse.current;
    const double coarseDeg2 = 360.0 / coarse.stored;
    const Counts reseeded = countsFor(CR, Dr0, kReseedLead, kReseedFollow);
    const PassRule first{8, 1, 2, true};
    const PassRule second{9, 2, 4, true};
    const PassRule third{9, 2, 4, false};
    Refinement refinement(currentCurve, storedCurve, isTest, sinks);
    const PassResult p1 = refinement.run(slots[0], coarseDeg1, coarseDeg2, first, initial);
    const PassResult p2 = refinement.run(slots[1], 360.0 / reseeded.current,
                                         360.0 / reseeded.stored, second, initial);
    const PassResult p3 =
        refinement.run(slots[2], 360.0 / reseeded.current, 360.0 / reseeded.stored, third, initial);

    result = CrossCandidates{};
    result.bp1 = p1.a;
    result.bbp1 = p1.b;
    result.len1min = p1.d;
    result.bp2 = p2.a;
    result.bbp2 = p2.b;
    result.len2min = p2.d;
    result.bp3 = p3.a;
    result.bbp3 = p3.b;
    result.len3min = p3.d;
    result.valid1 = result.len1min < kCrossingDistance;
    result.yuko123ka =
        (p1.d < kCrossingDistance) + (p2.d < kCrossingDistance) + (p3.d < kCrossingDistance);

    if (isTest > 0) writeCandidateLines(result, sinks.fpw);
    return true;
}

}  // namespace discveil
