// Rounding-safe bounds that let the fast search leave samples out.
//
// The fast search gives the same bits as the plain evaluation: it visits
// every sample that could change a kept slot or a stage's best, and leaves
// out only those that a bound below proves cannot. Each bound allows for
// every rounding of the computed points and distances and of its own
// arithmetic, assuming cos and sin accurate to kTrigError.
#pragma once

#include <cmath>
#include <limits>

#include "occlusion/angles.h"
#include "occlusion/search/schedule.h"
#include "records/curve.h"

namespace discveil::search {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// An outline point with the centre added.
struct Point {
    double x;
    double y;
};

inline double squaredDistance(const Point& p, const Point& q) {
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    return dx * dx + dy * dy;
}

// A curve with its tilt's cosine and sine formed once. Its points are formed
// from the same operands by the same operations as the plain evaluation's:
// u = cos(t) * R, w = sin(t) * (H * R), turned by the tilt, centre added.
class TiltedOutline {
  public:
    explicit TiltedOutline(const Curve& c)
        : x_(c.x), y_(c.y), R_(c.radius), HR_(c.flatness * c.radius) {
        const double tilt = degreesToRadians(c.tilt);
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

// An outline point together with the cosine and sine it was formed from.
struct Sampled {
    Point p;
    double c;
    double s;
};

inline Sampled sampleAt(const TiltedOutline& curve, double t) {
    const double c = std::cos(t);
    const double s = std::sin(t);
    return {curve.at(c, s), c, s};
}

// ---------------------------------------------------------------- coarse scan

// Margins for rounding. A distance formed in double precision from float
// points differs from the exact distance of those points by a relative 4
// units in the last place (2^-52 each), plus an absolute error below 1e-161
// where squares fall into the subnormal range. The bounds allow a relative
// 1e-10 and an absolute 1e-140, far above both, so every rounding of the
// bound's own arithmetic is covered as well.
inline constexpr double kGrow = 1 + 1e-10;
inline constexpr double kTiny = 1e-140;

// Squared distances are compared against squared bounds; a bound x on a
// distance becomes the bound x * x on its square, with margins.
inline double squareAbove(double x) { return (x * kGrow + kTiny) * (x * kGrow + kTiny) * kGrow; }

// ---------------------------------------------------------------- refinement

// The error model of a refinement stage. Let E be a curve's exact ellipse
// made with the same R, H * R and tilt cosine and sine as the computed
// points. For a grid angle a = a* + da about the pass's best pair (a*, b*)
//
//     point(a) = point(a*) + E'(a*) da + r + e,   |r| <= K da^2 / 2,
//
// where K = max(|R|, |H R|) (times 1 + 1e-9) bounds |E'| and |E''|, and the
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
// The bounds are used only where every value is finite and of moderate size;
// elsewhere every sample is visited.
inline constexpr double kUnit = 0x1p-53;
inline constexpr double kTrigError = 1e-13;
inline constexpr double kLargestAngle = 1e3;
inline constexpr double kLargestRadius = 1e100;

struct CurveBounds {
    double K;             // bound of |E''| (and of |E'|): the larger semi-axis
    double pointError;    // bound of |computed point - E|
    double tangentError;  // bound of |computed tangent - E'|
};

CurveBounds boundsOf(const TiltedOutline& c);
bool moderate(const TiltedOutline& c);

// What a lower bound must reach to prove a distance not below `value`, and
// what an upper bound must stay under to prove a distance below it.
inline double above(double value) { return value * (1 + 1e-12) + kTiny; }
inline double below(double value) { return value * (1 - 1e-12) - kTiny; }

// The pruning inequality: a sample whose lowerBound reaches a value is
// proven not below it. The bound is formed from a lower bound of the
// sample's model distance and the error terms (slack) of the sample; its
// floating-point evaluation is monotone in both arguments. Every test that
// leaves a refinement sample, column or row out goes through it.
inline double lowerBound(double modelDistance, double slack) {
    return modelDistance * (1 - 1e-12) - slack * 1.001 - kTiny;
}
// An upper bound from the model distance itself.
inline double upperBound(double modelDistance, double slack) {
    return modelDistance * (1 + 1e-12) + slack * 1.001 + kTiny;
}
// The model distance of a sample is at least the larger of its components
// across and along the second curve's tangent.
inline double nearestModelDistance(double across, double gap) {
    return across > gap ? across : gap;
}

// A formed row point against the second curve's model: the distances
// across and along its tangent from the stage's column point.
struct RowModel {
    double across;
    double along;
    double rounding;

    // The bounds of a sample of this row, whose column has this slack.
    double lower(double modelDistance, double slack) const {
        return lowerBound(modelDistance, slack + rounding);
    }
    double upper(double modelDistance, double slack) const {
        return upperBound(modelDistance, slack + rounding);
    }
};

// The linear models of one stage about the pass's best pair. `improve` is
// what a lower bound must reach for a sample that cannot end as the stage's
// best; `outOfReach` the larger of it and the crossing bound.
class StageModel {
  public:
    StageModel(const TiltedOutline& current, const TiltedOutline& stored)
        : current_(current),
          stored_(stored),
          bounds1_(boundsOf(current)),
          bounds2_(boundsOf(stored)) {}

    // Takes the models about the pair (a, b), whose points and their cosines
    // and sines are given, for the stage's columns. False, with the models
    // unchanged, where the tangents leave the range of the bounds.
    bool centre(const Sampled& row, double a, const Sampled& column, double b, double rad2,
                const double* columnAngles);

    RowModel rowModel(const Point& p) const {
        const double ux = p.x - target_.x;
        const double uy = p.y - target_.y;
        return {std::fabs(ux * tangent2_.y - uy * tangent2_.x) / length2_,
                (ux * tangent2_.x + uy * tangent2_.y) / length2_,
                16 * kUnit * (std::fabs(ux) + std::fabs(uy))};
    }

    // Column j's offset along the second curve's tangent from the stage's
    // column point, which never decreases from one column to the next, and
    // the error terms of its model.
    // Both are formed once per stage, when the models are taken.
    double along2(int j) const { return along2_[j]; }
    double columnSlack(int j) const { return columnSlack_[j]; }
    double largestColumnSlack() const { return largestColumnSlack_; }

    // Before the column nearest to a point the gaps only shrink, so the
    // columns that can neither end as the stage's best nor end the row form a
    // prefix; returns its length. `slack` holds the largest column slack,
    // which bounds every column's own.
    int columnsOutOfReach(double across, double along, double slack, double outOfReach) const;

    // Whether no sample of the row at `a` can end as the stage's best: the
    // first curve's model point is far from the second curve's tangent
    // line. The side of the line (1 or -1) if so, else 0.
    int farSide(double a, double improve) const {
        const double da = a - originAngle_;
        const double signedAcross = acrossAt0_ + acrossRate_ * da;
        const double slack = rowSlack_ + rowSlackRate_ * std::fabs(da) + rowSlackCurve_ * (da * da);
        if (!(lowerBound(std::fabs(signedAcross), slack + largestColumnSlack_) >= improve))
            return 0;
        return signedAcross > 0 ? 1 : -1;
    }

    // The last of the rows after `row` (which passes the far test on side
    // `side`) known to pass it too.
    int lastFarRow(const double* rowAngles, int row, int side, double improve) const;

    // Whether the row at `a`, before its point is formed, certainly ends at
    // a sample that cannot end as the stage's best, before any that can.
    bool endsUnimproved(double a, double improve) const;

    // A row of the grid, before its point is formed: whether the samples up
    // to one that certainly ends the row (below the crossing distance), or
    // all of them, cannot end as the stage's best (the test above comes
    // first where it can hold). Where they might,
    // `firstToVisit` receives the first column that might: every column
    // before it neither ends as the stage's best nor ends the row, as long
    // as `improve` and `outOfReach` stay what they are.
    bool rowChangesNothing(double a, double improve, double outOfReach, int& firstToVisit) const;

    // The grid sample nearest to where the models put the crossing, the
    // nearest edge of the grid where the crossing lies beyond it; false
    // where the tangents are parallel or the position is not finite.
    bool crossingSample(double start1, double rad1, double start2, double rad2, int& row,
                        int& column) const;

  private:
    const TiltedOutline& current_;
    const TiltedOutline& stored_;
    const CurveBounds bounds1_;
    const CurveBounds bounds2_;

    Point tangent1_{0, 0};
    Point tangent2_{0, 0};
    double length1_ = 0;
    double length2_ = 0;
    double originColumn_ = 0;
    double originAngle_ = 0;  // the best angles when the stage began: the models'
    Point origin_{0, 0};      // points, tangents and offsets are taken there
    Point target_{0, 0};
    Point offset_{0, 0};
    double along2_[kGrid] = {};
    double columnSlack_[kGrid] = {};
    double largestColumnSlack_ = 0;
    double columnsPerOffset_ = 0;  // about 1 / (along2(j + 1) - along2(j))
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

// The test every row of a late stage meets first, inline with the stage's
// loop: most rows end there.
//
// A row ends at its first sample below the crossing distance. Where the
// models put a column j that certainly ends the row and cannot end as the
// stage's best, and every earlier column is farther from the row's model
// point (j = 0, or j lies before the point's foot on the second curve's
// tangent line, so the gaps of earlier columns only grow), the row ends at
// j or sooner and changes nothing: nothing else of the row is looked at.
// Late in a pass, when best is below the crossing distance, most rows end
// so: at the first column, or where the model's distance falls below the
// crossing distance (that column or the next).
inline bool StageModel::endsUnimproved(double a, double improve) const {
    const double da = a - originAngle_;
    const double across = std::fabs(acrossAt0_ + acrossRate_ * da);
    const double along = alongAt0_ + alongRate_ * da;
    const double slack = rowSlack_ + rowSlackRate_ * std::fabs(da) + rowSlackCurve_ * (da * da);
    const double ends = below(kCrossingDistance);
    const double gap0 = std::fabs(along - along2(0));
    const double model0 = std::sqrt(across * across + gap0 * gap0);
    if (upperBound(model0, slack + columnSlack(0)) <= ends) {
        return lowerBound(model0, slack + columnSlack(0)) >= improve;
    }
    const double radius = (ends - (slack + largestColumnSlack_) * 1.01) * (1 - 1e-9);
    if (!(across < radius)) return false;
    const double entry = along - std::sqrt(radius * radius - across * across);
    const double estimate = (entry - along2(0)) * columnsPerOffset_;
    if (!(estimate > 0)) return false;
    const int first = estimate < kGrid - 2 ? static_cast<int>(estimate) + 1 : kGrid - 1;
    for (int j = first; j <= first + 1 && j < kGrid; ++j) {
        const double gap = along - along2(j);
        if (!(gap >= 0)) return false;
        const double model = std::sqrt(across * across + gap * gap);
        if (upperBound(model, slack + columnSlack(j)) <= ends) {
            return lowerBound(model, slack + largestColumnSlack_) >= improve;
        }
    }
    return false;
}

}  // namespace discveil::search
