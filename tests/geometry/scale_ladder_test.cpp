// Crossed circles are cut at every drawing size.
//
// The worked pair (radius 10 at (0, 0) laid over radius 8 at (12, 3)) from a
// tenth of its size to ten thousand times, and rows of overlapping pipes of
// radius 250, scaled from radius 10 to 10000. Every written end angle is
// compared with the closed-form crossing: within 1e-9 degrees where the retry
// cut the pair, within 1e-4 degrees where the path without the retry cut it
// (and there the result is the same bytes with and without the retry).
//
// The search counts two points as one crossing below a distance of 1e-5, so
// on a small circle its cut can be off by up to 1e-5 / (r sin γ) radians (r
// the radius, γ the crossing angle): more than 1e-4 degrees below a radius
// of about 5.7. There the search's cut is held to that bound instead; the
// worked pair at a tenth of its size (radius 0.8) is such a case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

#include "analytic.h"
#include "stack_check.h"

namespace geomcheck {
namespace {

constexpr double kRetryDegrees = 1e-9;
constexpr double kPlainDegrees = 1e-4;

double degrees(Real radians) { return static_cast<double>(radians * 180 / kPi); }

// How far the search's cut on `stored` may lie from the true crossing with
// `current`, degrees.
double searchTolerance(const Circle& stored, const Circle& current) {
    const double resolution =
        degrees(1e-5L / (stored.r * std::sin(crossingAngle(stored, current))));
    return std::max(kPlainDegrees, resolution);
}

double angleError(double writtenDegrees, double expectedDegrees) {
    return std::fabs(std::remainder(writtenDegrees - expectedDegrees, 360.0));
}

class WorkedPair : public ::testing::TestWithParam<double> {};

TEST_P(WorkedPair, IsCutAtTheAnalyticCrossings) {
    const double s = GetParam();
    const StackInput input = makeStackInput({{12 * s, 3 * s, 8 * s}, {0, 0, 10 * s}});
    const ProgramResult plain = runProgram(input, false);
    const ProgramResult retried = runProgram(input, true);

    // The visible part of the lower circle: one arc outside the upper disc.
    const std::vector<std::pair<Real, Real>> expected = visibleArc(input.circles, 0).components();
    ASSERT_EQ(expected.size(), 1u);

    bool plainCut = false;
    for (const WrittenArc& arc : plain.arcs) plainCut |= arc.circle == 0 && !arc.whole;
    const double tolerance =
        plainCut ? searchTolerance(input.circles[0], input.circles[1]) : kRetryDegrees;
    if (plainCut) {
        EXPECT_EQ(retried.workFile, plain.workFile) << "the retry changed a pair the search cut";
    }

    int lower = 0;
    int upper = 0;
    for (const WrittenArc& arc : retried.arcs) {
        if (arc.circle == 1) {
            ++upper;
            EXPECT_TRUE(arc.whole);
            continue;
        }
        ASSERT_EQ(arc.circle, 0) << retried.workFile;
        ++lower;
        ASSERT_FALSE(arc.whole) << "not cut at size " << s << "\n" << retried.workFile;
        ASSERT_FALSE(arc.zeroLength);
        const double startError = angleError(arc.start, degrees(expected[0].first));
        const double endError = angleError(arc.end, degrees(expected[0].second));
        EXPECT_LE(startError, tolerance) << "start " << arc.start;
        EXPECT_LE(endError, tolerance) << "end " << arc.end;
        std::printf(
            "size x%-7g cut by %-10s start %17.12f (off %.1e)  end %17.12f (off %.1e)"
            "  allowed %.1e\n",
            s, plainCut ? "the search" : "the retry", arc.start, startError, arc.end, endError,
            tolerance);
    }
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 1);
    EXPECT_TRUE(checkStack(input, retried).right);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorkedPair,
                         ::testing::Values(0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 21, 22, 25, 50, 100, 200,
                                           500, 1000, 2000, 5000, 10000),
                         [](const ::testing::TestParamInfo<double>& info) {
                             std::ostringstream os;
                             os << "Times" << info.param;
                             std::string name = os.str();
                             for (char& c : name) {
                                 if (c == '.') c = '_';
                             }
                             return name;
                         });

// A row of pipes of radius 250 drawn one after the other, each crossing its
// neighbour; `spacing` between centres, `wobble` the height of a gentle
// zigzag of the centres; all multiplied by `scale`.
struct PipeRow {
    const char* name;
    double spacing;
    double wobble;
    double scale;
};

std::vector<Circle> pipes(const PipeRow& row) {
    std::vector<Circle> stack;
    for (int k = 0; k < 10; ++k) {
        const double y = (k % 2 == 0 ? 0 : row.wobble) + (k % 3) * row.wobble / 3;
        stack.push_back(
            {row.scale * (1000 + row.spacing * k), row.scale * (500 + y), row.scale * 250});
    }
    return stack;
}

class PipeRows : public ::testing::TestWithParam<PipeRow> {};

TEST_P(PipeRows, AreCutAtTheAnalyticCrossings) {
    const PipeRow& row = GetParam();
    const StackInput input = makeStackInput(pipes(row));
    const std::vector<Circle>& c = input.circles;
    const ProgramResult retried = runProgram(input, true);
    const StackCheck check = checkStack(input, retried);
    EXPECT_TRUE(check.right) << input.text << retried.workFile;
    EXPECT_EQ(check.refused, 0);

    std::map<std::pair<int, int>, bool> plainCuts;
    int searchEnds = 0;
    int retryEnds = 0;
    double worstSearch = 0;
    double worstRetry = 0;
    for (const WrittenArc& arc : retried.arcs) {
        ASSERT_GE(arc.circle, 0);
        const int i = arc.circle;
        if (i + 1 < static_cast<int>(c.size())) {
            EXPECT_FALSE(arc.whole) << "pipe " << i << " not cut";
        }
        if (arc.whole) continue;
        for (double end : {arc.start, arc.end}) {
            // The crossing of pipe i with a later pipe nearest to this end.
            int partner = -1;
            double best = 360;
            for (int j = i + 1; j < static_cast<int>(c.size()); ++j) {
                for (Real t : crossingAngles(c[static_cast<std::size_t>(i)],
                                             c[static_cast<std::size_t>(j)])) {
                    const double e = angleError(end, degrees(t));
                    if (e < best) {
                        best = e;
                        partner = j;
                    }
                }
            }
            ASSERT_GE(partner, 0) << "pipe " << i << " has no later crossing";
            const auto key = std::make_pair(i, partner);
            if (plainCuts.count(key) == 0) {
                plainCuts[key] = plainPathCuts(c[static_cast<std::size_t>(i)],
                                               c[static_cast<std::size_t>(partner)]);
            }
            const bool bySearch = plainCuts[key];
            const double tolerance = bySearch
                                         ? searchTolerance(c[static_cast<std::size_t>(i)],
                                                           c[static_cast<std::size_t>(partner)])
                                         : kRetryDegrees;
            EXPECT_LE(best, tolerance)
                << "pipe " << i << " end " << end << " against pipe " << partner;
            (bySearch ? searchEnds : retryEnds) += 1;
            double& worst = bySearch ? worstSearch : worstRetry;
            if (best > worst) worst = best;
        }
    }
    std::printf(
        "%-22s ends cut by the search %2d (worst %.1e deg), by the retry %2d (worst %.1e deg)\n",
        row.name, searchEnds, worstSearch, retryEnds, worstRetry);
}

INSTANTIATE_TEST_SUITE_P(Rows, PipeRows,
                         ::testing::Values(PipeRow{"straightRadius250", 400, 0, 1},
                                           PipeRow{"wobblyRadius250", 430, 90, 1},
                                           PipeRow{"closeRadius250", 300, 40, 1},
                                           PipeRow{"shallowRadius250", 480, 0, 1},
                                           PipeRow{"straightRadius10", 400, 0, 0.04},
                                           PipeRow{"wobblyRadius100", 430, 90, 0.4},
                                           PipeRow{"wobblyRadius1000", 430, 90, 4},
                                           PipeRow{"straightRadius10000", 400, 0, 40},
                                           PipeRow{"shallowRadius10000", 480, 0, 40}),
                         [](const ::testing::TestParamInfo<PipeRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace geomcheck
