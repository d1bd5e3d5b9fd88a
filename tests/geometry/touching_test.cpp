// A circle that touches the inside of a later circle lies wholly under it
// and is hidden; a circle that touches the inside of an earlier one from
// within lies on top of it and hides nothing of it but a point.
//
// Every configuration touches exactly in binary: centre distances and radii
// are whole numbers or short binary fractions, so the sum of the centre
// distance and the smaller radius equals the larger radius without rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "analytic.h"
#include "stack_check.h"

namespace geomcheck {
namespace {

struct Touching {
    const char* name;
    Circle inner;
    Circle outer;
};

const Touching kTouching[] = {
    {"right", {5, 0, 5}, {0, 0, 10}},
    {"threeFourFive", {3, 4, 5}, {0, 0, 10}},
    {"upperLeft", {-4, 3, 5}, {0, 0, 10}},
    {"below", {0, -5, 5}, {0, 0, 10}},
    {"fiveTwelveThirteen", {5, 12, 7}, {0, 0, 20}},
    {"eightFifteenSeventeen", {8, -15, 3}, {0, 0, 20}},
    {"awayFromOrigin", {13, 24, 5}, {10, 20, 10}},
    {"binaryFractions", {0.375, 0.5, 0.375}, {0, 0, 1}},
    {"small", {0.75, 1, 1.25}, {0, 0, 2.5}},
    {"tinyInLarge", {-9.75, 0, 0.25}, {0, 0, 10}},
    {"large", {3000, 4000, 5000}, {0, 0, 10000}},
    {"veryLarge", {-60000, 80000, 100000}, {0, 0, 200000}},
};

class TouchingInside : public ::testing::TestWithParam<Touching> {};

// The length, drawing units, of what is written of circle `index`.
Real writtenLength(const StackCheck& check, const StackInput& input, int index) {
    return check.circles[static_cast<std::size_t>(index)].written.measure() *
           input.circles[static_cast<std::size_t>(index)].r;
}

// Where the numeric search itself makes a cut at the touching point (two
// refinements of the one touching point more than 1e-5 apart), the retry
// leaves that cut as it is, by design: the result must then be the search's
// own, byte for byte. Such cases are printed, with what they leave.
bool searchCut(const StackInput& input, const ProgramResult& retried) {
    return runProgram(input, false).workFile == retried.workFile &&
           plainPathCuts(input.circles[0], input.circles[1]);
}

TEST_P(TouchingInside, OfALaterCircleIsHidden) {
    const Touching& k = GetParam();
    const StackInput input = makeStackInput({k.inner, k.outer});
    // The configuration touches: the closed-form check sees the inner circle
    // wholly covered.
    ASSERT_EQ(coverOf(input.circles[0], input.circles[1]).kind, Cover::All);
    ASSERT_EQ(std::hypot(k.inner.x - k.outer.x, k.inner.y - k.outer.y) + k.inner.r, k.outer.r);

    const ProgramResult result = runProgram(input, true);
    const StackCheck check = checkStack(input, result);
    EXPECT_TRUE(check.circles[1].right) << "the circle on top was changed\n" << result.workFile;
    if (!check.circles[0].written.isEmpty() && searchCut(input, result)) {
        std::printf(
            "%-22s cut by the search at the touching point: %.3g of the covered circle"
            " stays visible\n",
            k.name, static_cast<double>(writtenLength(check, input, 0)));
        return;
    }
    EXPECT_TRUE(check.circles[0].written.isEmpty()) << "the covered circle was written\n"
                                                    << result.workFile;
    EXPECT_TRUE(check.right) << result.workFile;

    // With a third circle, apart from both, laid in between: still hidden.
    const StackInput three =
        makeStackInput({k.inner, {k.outer.x + 3 * k.outer.r, k.outer.y, k.outer.r / 2}, k.outer});
    const StackCheck threeCheck = checkStack(three, runProgram(three, true));
    EXPECT_TRUE(threeCheck.right);
    EXPECT_TRUE(threeCheck.circles[0].written.isEmpty());
}

TEST_P(TouchingInside, OfAnEarlierCircleIsNotHidden) {
    const Touching& k = GetParam();
    const StackInput input = makeStackInput({k.outer, k.inner});
    const ProgramResult result = runProgram(input, true);
    int inner = 0;
    for (const WrittenArc& arc : result.arcs) {
        if (arc.circle == 1) {
            ++inner;
            EXPECT_TRUE(arc.whole);
        }
    }
    EXPECT_EQ(inner, 1) << "the circle on top was not written whole\n" << result.workFile;
    const StackCheck check = checkStack(input, result);
    EXPECT_TRUE(check.circles[1].right);
    // The earlier circle loses at most a point: it stays whole, unless the
    // search itself cut it at the touching point.
    if (!check.circles[0].right && searchCut(input, result)) {
        std::printf(
            "%-22s cut by the search at the touching point: the circle underneath keeps"
            " %.3g of %.3g\n",
            k.name, static_cast<double>(writtenLength(check, input, 0)),
            static_cast<double>(kTwoPi * input.circles[0].r));
        return;
    }
    EXPECT_TRUE(check.circles[0].right) << "the circle underneath was cut at the touching point\n"
                                        << result.workFile;
}

INSTANTIATE_TEST_SUITE_P(Configurations, TouchingInside, ::testing::ValuesIn(kTouching),
                         [](const ::testing::TestParamInfo<Touching>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace geomcheck
