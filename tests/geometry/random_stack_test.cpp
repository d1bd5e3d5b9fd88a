// Random stacks of closed circles through the whole pass, judged against the
// closed-form visible set (see stack_check.h for "exactly right").
//
// What is asserted is what must hold; the shares of stacks exactly right are
// printed, not asserted:
//   - every written record belongs to a circle that was taken in;
//   - for every circle judged right, every arc end lies on a true crossing
//     with a later circle (within 1e-4) and every arc midpoint lies outside
//     every later disc (a second, pointwise look at the same result);
//   - without the retry, every wrong circle is explained by a pair that is
//     wrong on its own for a known reason of the numeric search;
//   - with the retry, what remains wrong is only what the retry leaves by
//     design: a pair the overlap test counts apart, a near-tangency, or a
//     cut that the path without the retry made;
//   - a stack that is right without the retry is right with it.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "analytic.h"
#include "stack_check.h"

namespace geomcheck {
namespace {

struct SizeCase {
    double largestRadius;
    int stacks;
    std::uint64_t seed;
};

std::string describe(const StackInput& input, const PairFinding& f) {
    std::ostringstream os;
    os << findingName(f.finding) << " (circle " << f.stored << " under circle " << f.current
       << ", crossing angle " << static_cast<double>(f.crossing) << " rad"
       << (f.plainCut ? ", cut without the retry" : "") << ")\ninput:\n"
       << input.text;
    return os.str();
}

class RandomStacks : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RandomStacks, WrongOnlyWhereTheSearchCannotSee) {
    const SizeCase& size = GetParam();
    Random random(size.seed);
    Tally plain;
    Tally retried;
    for (int k = 0; k < size.stacks; ++k) {
        const StackInput input = makeStackInput(randomStack(random, size.largestRadius));
        bool rightWithout = false;
        for (bool retry : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "stack " << k << (retry ? " with" : " without") << " retry:\n"
                         << input.text);
            const ProgramResult result = runProgram(input, retry);
            const StackCheck check = checkStack(input, result);
            EXPECT_EQ(check.strays, 0) << result.workFile;
            // The pointwise checks hold for every circle that is right.
            for (std::size_t i = 0; i < check.circles.size(); ++i) {
                if (!check.circles[i].right) continue;
                EXPECT_EQ(check.circles[i].endsOff, 0) << "circle " << i;
                EXPECT_EQ(check.circles[i].midsInside, 0) << "circle " << i;
            }
            const std::vector<PairFinding> findings =
                check.right ? std::vector<PairFinding>{} : explainStack(input, check, retry);
            for (const PairFinding& f : findings) {
                if (retry) {
                    EXPECT_TRUE(allowedWithRetry(f)) << describe(input, f);
                } else {
                    EXPECT_TRUE(allowedWithoutRetry(f)) << describe(input, f);
                }
            }
            if (!retry) rightWithout = check.right;
            if (retry && rightWithout) {
                EXPECT_TRUE(check.right) << "the retry broke a right stack";
            }
            (retry ? retried : plain).add(check, findings);
        }
    }
    std::ostringstream title;
    title << "largest radius " << size.largestRadius;
    printTally(std::cout, title.str() + ", without retry", plain);
    printTally(std::cout, title.str() + ", with retry   ", retried);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RandomStacks,
                         ::testing::Values(SizeCase{1, 24, 11}, SizeCase{10, 80, 12},
                                           SizeCase{100, 24, 13}, SizeCase{1000, 20, 14},
                                           SizeCase{10000, 20, 15}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             std::ostringstream os;
                             os << "LargestRadius" << static_cast<long>(info.param.largestRadius);
                             return os.str();
                         });

// Pairs whose cut the numeric search cannot find by its design: the check
// names the reason without the retry, and the retry cuts them right.
struct DesignCase {
    const char* name;
    Circle stored;
    Circle current;
    Finding withoutRetry;
};

class DesignLimits : public ::testing::TestWithParam<DesignCase> {};

TEST_P(DesignLimits, AreNamedAndMendedByTheRetry) {
    const DesignCase& k = GetParam();
    const StackInput input = makeStackInput({k.stored, k.current});
    ASSERT_EQ(coverOf(input.circles[0], input.circles[1]).kind, Cover::Crossing);

    const StackCheck plain = checkStack(input, runProgram(input, false));
    ASSERT_FALSE(plain.right) << input.text;
    const std::vector<PairFinding> findings = explainStack(input, plain, false);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].finding, k.withoutRetry) << describe(input, findings[0]);
    EXPECT_FALSE(findings[0].plainCut);

    const StackCheck retried = checkStack(input, runProgram(input, true));
    EXPECT_TRUE(retried.right) << input.text;
    EXPECT_EQ(retried.points.endsOff, 0);
    EXPECT_EQ(retried.points.midsInside, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, DesignLimits,
    ::testing::Values(
        // Radius ratio 1/150: the smaller circle gets no coarse sample.
        DesignCase{"ratioBelow1in120", {10.03, 0, 0.0666}, {0, 0, 10}, Finding::NoCoarseSample},
        DesignCase{
            "smallCurrentBelow1in120", {0, 0, 10}, {10.03, 0, 0.0666}, Finding::NoCoarseSample},
        // Radius ratio 1/100: refinement passes 2 and 3 have no grid point.
        DesignCase{"ratioBelow1in80", {10.05, 0, 0.1}, {0, 0, 10}, Finding::SmallRatio},
        // The crossing pair of the worked example at a thousand times its size.
        DesignCase{"largeScale", {12000, 3000, 8000}, {0, 0, 10000}, Finding::ScaleMissed}),
    [](const ::testing::TestParamInfo<DesignCase>& info) { return std::string(info.param.name); });

// Two circles overlapping by less than the overlap test's margin of 1e-5
// count as apart: neither path cuts, and the check says why.
TEST(DesignLimits, OverlapBelowTheMarginIsCountedApart) {
    const StackInput input = makeStackInput({{0, 0, 10}, {19.999995, 0, 10}});
    const Circle& a = input.circles[0];
    const Circle& b = input.circles[1];
    ASSERT_EQ(coverOf(a, b).kind, Cover::Crossing);
    // The covered arc is about 2 * sqrt(5e-6 / 10) radians, 0.014 long.
    ASSERT_GT(coveredArc(a, b).measure() * a.r, 10 * kTolerance);
    for (bool retry : {false, true}) {
        const StackCheck check = checkStack(input, runProgram(input, retry));
        ASSERT_FALSE(check.right);
        const std::vector<PairFinding> findings = explainStack(input, check, retry);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].finding, Finding::MarginApart);
        EXPECT_TRUE(retry ? allowedWithRetry(findings[0]) : allowedWithoutRetry(findings[0]));
    }
}

}  // namespace
}  // namespace geomcheck
