// The intersection search, evaluated without repeating work.
//
// Every distance that decides something is formed from the same operands by
// the same operations, in the same order, as the plain evaluation
// (plain_visit.cpp): outline point u = cos(t) * R, w = sin(t) * (H * R),
// rotated by the tilt, centre added; dx = (current point x) - (stored point
// x) and so on. What changes is only how often a value is computed and
// which samples are visited:
//
// - The tilt's cosine and sine are formed once per curve and call. They are
//   of the identical argument (T * PAI) / 180 in every rotation.
// - Cosine and sine of the coarse angles step * i depend only on the sample
//   count; they are kept per count across calls (the same argument again).
// - The coarse points do not depend on the sample: each formed at most once.
// - A refinement stage's columns b0, b0 + step, ... are the same sequence of
//   additions in every row: formed once per stage, on first use.
// - A sample is compared by its squared distance s first. sqrt is correctly
//   rounded, hence monotone: s >= (the s of a kept distance) gives a distance
//   >= the kept one, which no strict comparison lets in.
// - Coarse samples whose every distance is proven, with margins for all
//   rounding, to exceed a value at least as large as the final third slot
//   are not visited, whole blocks of rows and columns at a time, and their
//   points are never formed (coarse_scan.cpp). Such samples can never stand
//   in the final slots, and the slots are the three smallest distances in
//   order of arrival, so leaving them out changes nothing.
// - In a refinement stage, rows, columns and samples that provably can
//   neither end as the stage's best nor end their row early are not visited,
//   and their points are never formed (StageModel). The stage's result is
//   the first smallest distance among the samples that the rows reach, and
//   which samples the rows reach depends only on the 1e-5 test.
#include <cstdint>

#include "occlusion/search/bounds.h"
#include "occlusion/search/coarse_scan.h"
#include "text/invariant.h"

namespace discveil::search {
namespace {

// The refinement passes. A stage's rows always run; a row visits its
// samples in order and ends after the first one below 1e-5, so which
// samples a row reaches depends on the 1e-5 test alone. The running best is
// the first smallest distance met so far, so after the stage best and its
// angle pair are those of the first smallest distance among the incoming
// best and the samples reached. A reached sample that is certainly farther
// than some sample that is certainly reached, or not below the running
// best, cannot be that one; if it also certainly does not end its row it
// need not be visited. A row none of whose samples can be that one changes
// nothing, whether or not it would end early; so does a row whose samples up
// to one that certainly ends it cannot be that one. Such rows are never formed.
class Refinement {
  public:
    Refinement(const TiltedOutline& current, const TiltedOutline& stored)
        : current_(current),
          stored_(stored),
          model_(current, stored),
          boundable_(moderate(current) && moderate(stored)) {}

    // A pass from a coarse slot, whose points are given.
    void beginPass(const Pair& slot, const Sampled& row, const Sampled& column,
                   double initialBest) {
        best_ = initialBest;
        bestSquare_ = kInfinity;  // the squared distance best came from
        bestA_ = slot.a;
        bestB_ = slot.b;
        bounded_ = boundable_ && std::isfinite(initialBest) && std::fabs(slot.a) <= kLargestAngle &&
                   std::fabs(slot.b) <= kLargestAngle;
        bestRow_ = row;
        bestColumn_ = column;
    }

    Pair best() const { return {best_, bestA_, bestB_}; }

    // The grid of one stage: rows a = start1, a + rad1, ...; columns
    // b = start2, b + rad2, ..., the same additions in every row.
    void stage(double start1, double rad1, double start2, double rad2) {
        double rowAngle[kGrid];
        double a = start1;
        double b = start2;
        for (int k = 0; k < kGrid; ++k) {
            rowAngle[k] = a;
            columnAngle_[k] = b;
            a = a + rad1;
            b = b + rad2;
        }
        formed_ = 0;
        const bool bounded = bounded_ && prepareStage(start1, rad1, rad2);
        limit_ = kInfinity;
        probed_ = false;
        updateReach();
        if (bounded && best_ > kCrossingDistance) probe(start1, rad1, start2, rad2, rowAngle);
        const bool late = improve_ < below(kCrossingDistance);
        for (int row = 0; row < kGrid; ++row) {
            if (!bounded) {
                scanRow(rowAngle[row], false, 0);
                continue;
            }
            if (late && model_.endsUnimproved(rowAngle[row], improve_)) continue;
            if (const int side = model_.farSide(rowAngle[row], improve_)) {
                row = model_.lastFarRow(rowAngle, row, side, improve_);
                continue;
            }
            int firstToVisit = 0;
            if (!model_.rowChangesNothing(rowAngle[row], improve_, outOfReach_, firstToVisit)) {
                scanRow(rowAngle[row], true, firstToVisit);
            }
        }
    }

  private:
    // A sample that the grid scan visits for certain, near where the models
    // put the crossing: the stage's best can end no higher than its
    // distance. Samples certainly farther than that cannot end as the
    // stage's best, whatever they would do to the running best, and are not
    // visited unless they might end their row. Worth its two points while
    // best is above the crossing distance; below it the rows end early.
    void probe(double start1, double rad1, double start2, double rad2, const double* rowAngle) {
        int r = 0;
        int j = 0;
        if (!model_.crossingSample(start1, rad1, start2, rad2, r, j)) return;
        probeAngle_ = rowAngle[r];
        probeRow_ = sampleAt(current_, probeAngle_);
        probed_ = true;
        // The scan visits sample (r, j) unless an earlier sample of row r
        // ends the row. The first earlier one that might is visited for
        // certain: every sample before it is proven not to end the row.
        const RowModel model = model_.rowModel(probeRow_.p);
        for (int k = 0; k < j; ++k) {
            const double nearest =
                nearestModelDistance(model.across, std::fabs(model.along - model_.along2(k)));
            if (!(model.lower(nearest, model_.columnSlack(k)) >= above(kCrossingDistance))) {
                j = k;
                break;
            }
        }
        const double d = std::sqrt(squaredDistance(probeRow_.p, column(j).p));
        if (d < limit_) limit_ = d;
        updateReach();
    }

    // improve_: what a lower bound must reach for a sample that cannot end
    // as the stage's best (not below the running best, or beyond the probe);
    // outOfReach_: the larger of it and the crossing bound.
    void updateReach() {
        const double a = above(best_);
        const double b = above(limit_);
        improve_ = a < b ? a : b;
        const double c = above(kCrossingDistance);
        outOfReach_ = improve_ > c ? improve_ : c;
    }

    const Sampled& column(int j) {
        if (!(formed_ & (1u << j))) {
            column_[j] = sampleAt(stored_, columnAngle_[j]);
            formed_ |= 1u << j;
        }
        return column_[j];
    }

    // Visits the row at `a` from column `from` on: the columns before it are
    // proven to change nothing and not to end the row.
    void scanRow(double a, bool bounded, int from) {
        const Sampled row = probed_ && a == probeAngle_ ? probeRow_ : sampleAt(current_, a);
        RowModel model{};
        int first = from;
        const double largestSlack = model_.largestColumnSlack();
        if (bounded) {
            model = model_.rowModel(row.p);
            // No sample of the row can improve best: the row changes
            // nothing, whether or not one of its samples would end it.
            if (model.lower(model.across, largestSlack) >= improve_) return;
            // A prefix already left out is not looked for again.
            if (first == 0) {
                first = model_.columnsOutOfReach(model.across, model.along,
                                                 largestSlack + model.rounding, outOfReach_);
            }
        }
        for (int j = first; j < kGrid; ++j) {
            if (bounded) {
                const Fate fate = fateOf(model, j, largestSlack);
                if (fate == Fate::RowChangesNothingMore) return;
                if (fate == Fate::ChangesNothing) continue;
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

    enum class Fate {
        MayChange,              // must be visited
        ChangesNothing,         // neither ends as the stage's best nor ends the row
        RowChangesNothingMore,  // nor does any later sample of the row
    };

    // What sample j of a row with this model can do.
    Fate fateOf(const RowModel& model, int j, double largestSlack) const {
        const double gap = std::fabs(model.along - model_.along2(j));
        const double nearest = nearestModelDistance(model.across, gap);
        // Beyond the column nearest to the row point the gaps only grow.
        if (model_.along2(j) >= model.along && model.lower(nearest, largestSlack) >= improve_) {
            return Fate::RowChangesNothingMore;
        }
        if (model.lower(nearest, model_.columnSlack(j)) >= outOfReach_) {
            return Fate::ChangesNothing;
        }
        // Closer: the model distance itself.
        const double distance = std::sqrt(model.across * model.across + gap * gap);
        const double bound = model.lower(distance, model_.columnSlack(j));
        if (!(bound >= improve_)) return Fate::MayChange;
        if (bound >= above(kCrossingDistance)) return Fate::ChangesNothing;
        // Not below best, and certainly below the crossing distance: the
        // row ends here unimproved.
        if (model.upper(distance, model_.columnSlack(j)) <= below(kCrossingDistance)) {
            return Fate::RowChangesNothingMore;
        }
        return Fate::MayChange;
    }

    // The stage's linear models about the best pair. False where the values
    // leave the range of the bounds.
    bool prepareStage(double start1, double rad1, double rad2) {
        if (!(rad1 > 0 && rad2 > 0)) return false;
        const double last1 = start1 + kGrid * std::fabs(rad1);
        if (!(std::fabs(start1) <= kLargestAngle && std::fabs(last1) <= kLargestAngle)) {
            return false;
        }
        if (!(std::fabs(bestA_) <= kLargestAngle && std::fabs(bestB_) <= kLargestAngle)) {
            return false;
        }
        // The columns increase, so the first and the last bound them all.
        if (!(std::fabs(columnAngle_[0]) <= kLargestAngle &&
              std::fabs(columnAngle_[kGrid - 1]) <= kLargestAngle)) {
            return false;
        }
        return model_.centre(bestRow_, bestA_, bestColumn_, bestB_, rad2, columnAngle_);
    }

    const TiltedOutline& current_;
    const TiltedOutline& stored_;
    StageModel model_;
    const bool boundable_;

    // The pass's state: its best distance, angle pair and the two points.
    double best_ = 0;
    double bestSquare_ = 0;
    double bestA_ = 0;
    double bestB_ = 0;
    bool bounded_ = false;
    Sampled bestRow_{};
    Sampled bestColumn_{};

    // The stage's columns and reach.
    double columnAngle_[kGrid];
    std::uint32_t formed_ = 0;  // bit j: column j formed
    static_assert(kGrid <= 32, "one bit per column");
    Sampled column_[kGrid];
    double limit_ = kInfinity;  // the stage's best ends no higher (see probe)
    double improve_ = kInfinity;
    double outOfReach_ = kInfinity;
    bool probed_ = false;
    double probeAngle_ = 0;
    Sampled probeRow_{};
};

// The coarse scan and the refinement stages of one pair of curves, each
// leaving out what provably cannot change its result.
class FastVisit {
  public:
    FastVisit(const Curve& current, const Curve& stored)
        : current_(current), stored_(stored), refinement_(current_, stored_) {}

    void coarseScan(const Counts& counts, double initial, Pair* slots) {
        scanCoarseGrid(current_, stored_, counts, initial, slots, slotRows_, slotColumns_);
    }
    void beginPass(int k, const Pair& slot, double initialBest) {
        refinement_.beginPass(slot, slotRows_[k], slotColumns_[k], initialBest);
    }
    Pair best() const { return refinement_.best(); }
    void stage(double start1, double rad1, double start2, double rad2) {
        refinement_.stage(start1, rad1, start2, rad2);
    }

  private:
    const TiltedOutline current_;
    const TiltedOutline stored_;
    Refinement refinement_;
    Sampled slotRows_[3] = {};  // the coarse slots' points
    Sampled slotColumns_[3] = {};
};

}  // namespace

bool findCrossingsFast(const Curve& current, const Curve& stored, Trace& trace, Crossings& result) {
    FastVisit visit(current, stored);
    return runSchedule(current, stored, visit, trace, result);
}

}  // namespace discveil::search
