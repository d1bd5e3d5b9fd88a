#include "occlusion/search/bounds.h"

namespace discveil::search {
// E'' = -tilt (R cos t, H R sin t) and E' = tilt (-R sin t, H R cos t): the
// tilt's computed cosine and sine turn a vector and stretch it by less than
// 1e-12, so the larger semi-axis bounds both.
CurveBounds boundsOf(const TiltedOutline& c) {
    const double size = std::fabs(c.R()) + std::fabs(c.HR());
    const double larger = std::fmax(std::fabs(c.R()), std::fabs(c.HR()));
    return {
        larger * (1 + 1e-9),
        2 * kTrigError * size + 18 * kUnit * (std::fabs(c.x()) + std::fabs(c.y()) + size) + kTiny,
        2 * kTrigError * size + 18 * kUnit * size + kTiny};
}

bool moderate(const TiltedOutline& c) {
    return std::fabs(c.R()) <= kLargestRadius && std::fabs(c.HR()) <= kLargestRadius &&
           std::fabs(c.x()) <= kLargestRadius && std::fabs(c.y()) <= kLargestRadius &&
           std::isfinite(c.cosTilt()) && std::isfinite(c.sinTilt());
}

bool StageModel::centre(const Sampled& row, double a, const Sampled& column, double b, double rad2,
                        const double* columnAngles) {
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
    columnsPerOffset_ = 1 / (length2_ * rad2);
    columnSlackBase_ = 2 * bounds2_.pointError;
    columnSlackRate_ = bounds2_.tangentError + 16 * kUnit * length2_;
    columnSlackCurve_ = 0.5 * bounds2_.K * (1 + 1e-9);
    for (int j = 0; j < kGrid; ++j) {
        const double db = columnAngles[j] - originColumn_;
        along2_[j] = length2_ * db;
        columnSlack_[j] =
            columnSlackBase_ + columnSlackRate_ * std::fabs(db) + columnSlackCurve_ * (db * db);
    }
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

int StageModel::columnsOutOfReach(double across, double along, double slack,
                                  double outOfReach) const {
    auto out = [&](int j) {
        const double nearest = nearestModelDistance(across, along - along2(j));
        return along2(j) <= along && lowerBound(nearest, slack) >= outOfReach;
    };
    // Start where the columns' even spacing puts the end of the prefix,
    // then step to it; `out` decides. It holds for a prefix exactly (every
    // operation in it is monotone in j), so the start changes only the
    // number of steps, never the prefix.
    const double needed =
        lowerBound(across, slack) >= outOfReach ? 0 : (outOfReach + slack * 1.001 + kTiny) * 1.01;
    const double estimate = (along - needed - along2(0)) * columnsPerOffset_;
    int j = estimate > 0 ? (estimate < kGrid ? static_cast<int>(estimate) : kGrid) : 0;
    while (j > 0 && !out(j - 1)) --j;
    while (j < kGrid && out(j)) ++j;
    return j;
}

// Rows between two passing rows on the same side pass as well: on one side
// the model distance is linear in da and the error terms are convex, so the
// bound is concave and its level set an interval. The passing ends keep the
// model point far from the line, beyond every rounding, so their sides are
// the exact sides.
int StageModel::lastFarRow(const double* rowAngles, int row, int side, double improve) const {
    auto far = [&](int r) { return farSide(rowAngles[r], improve) == side; };
    if (far(kGrid - 1)) return kGrid - 1;
    int lo = row;        // passes
    int hi = kGrid - 1;  // does not
    // Where the model point comes within reach of the line, if the error
    // terms stayed those of `row`: usually the end itself or next to it.
    const double da = rowAngles[row] - originAngle_;
    const double slack = rowSlack_ + rowSlackRate_ * std::fabs(da) + rowSlackCurve_ * (da * da);
    const double reach = (improve + (slack + largestColumnSlack_) * 1.001 + kTiny) * (1 + 1e-12);
    const double spacing = rowAngles[1] - rowAngles[0];
    const double estimate =
        (((side > 0 ? reach : -reach) - acrossAt0_) / acrossRate_ - da) / spacing + row;
    if (estimate > lo + 1 && estimate < hi) {
        const int guess = static_cast<int>(estimate);
        if (far(guess)) {
            lo = guess;
            if (!far(guess + 1)) return guess;
        } else {
            hi = guess;
            if (far(guess - 1)) return guess - 1;
        }
    }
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

bool StageModel::rowChangesNothing(double a, double improve, double outOfReach,
                                   int& firstToVisit) const {
    const double da = a - originAngle_;
    const double across = std::fabs(acrossAt0_ + acrossRate_ * da);
    const double along = alongAt0_ + alongRate_ * da;
    // The first curve's error terms; each column adds its own.
    const double slack = rowSlack_ + rowSlackRate_ * std::fabs(da) + rowSlackCurve_ * (da * da);
    const double ends = below(kCrossingDistance);
    const int first = columnsOutOfReach(across, along, slack + largestColumnSlack_, outOfReach);
    // The first column that might end the row: the scan must reach it.
    int mayEnd = kGrid;
    for (int j = first; j < kGrid; ++j) {
        const double gap = std::fabs(along - along2(j));
        const double nearest = nearestModelDistance(across, gap);
        // Beyond the column nearest to the model point the gaps only grow.
        if (along2(j) >= along && lowerBound(nearest, slack + largestColumnSlack_) >= improve) {
            return true;
        }
        const double sampleSlack = slack + columnSlack(j);
        if (lowerBound(nearest, sampleSlack) >= outOfReach) continue;
        // Closer: the model distance itself.
        const double model = std::sqrt(across * across + gap * gap);
        const double lower = lowerBound(model, sampleSlack);
        if (!(lower >= improve)) {  // sample j might end as the best
            firstToVisit = mayEnd < j ? mayEnd : j;
            return false;
        }
        if (lower >= above(kCrossingDistance)) continue;          // and does not end the row
        if (upperBound(model, sampleSlack) <= ends) return true;  // certainly ends the row
        if (mayEnd == kGrid) mayEnd = j;
    }
    return true;
}

// offset + tangent1 * da - tangent2 * db = 0, by Cramer's rule.
bool StageModel::crossingSample(double start1, double rad1, double start2, double rad2, int& row,
                                int& column) const {
    const double det = tangent2_.x * tangent1_.y - tangent1_.x * tangent2_.y;
    if (!(std::fabs(det) > 0)) return false;
    const double da = (offset_.x * tangent2_.y - tangent2_.x * offset_.y) / det;
    const double db = (offset_.x * tangent1_.y - tangent1_.x * offset_.y) / det;
    const double rowIndex = (originAngle_ + da - start1) / rad1 + 0.5;
    const double columnIndex = (originColumn_ + db - start2) / rad2 + 0.5;
    if (!(std::isfinite(rowIndex) && std::isfinite(columnIndex))) return false;
    row = rowIndex < 0 ? 0 : (rowIndex < kGrid ? static_cast<int>(rowIndex) : kGrid - 1);
    column =
        columnIndex < 0 ? 0 : (columnIndex < kGrid ? static_cast<int>(columnIndex) : kGrid - 1);
    return true;
}

}  // namespace discveil::search
