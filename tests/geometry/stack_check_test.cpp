// The judge itself: hand-written results for stacks whose visible sets are
// known, read and judged without running the program.
#include "stack_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace geomcheck {
namespace {

// Equal unit circles at 0 and 1 on the x axis: the first keeps the arc
// from 60 to 300 degrees, the second stays whole.
const std::vector<Circle> kPair{{0, 0, 1}, {1, 0, 1}};

std::string arc(const Circle& c, double start, double end) {
    char line[160];
    std::snprintf(line, sizeof line, "ci %.12f %.12f %.12f %.12f %.12f 1.000000 0.000000\n", c.x,
                  c.y, c.r, start, end);
    return line;
}

std::string whole(const Circle& c) {
    char line[120];
    std::snprintf(line, sizeof line, "ci %.12f %.12f %.12f\n", c.x, c.y, c.r);
    return line;
}

const std::string kHead = "lc20 \nlt20 \n";
const std::string kTail = "lg14\nly14\nlt20\nlc20\n";

StackCheck judge(const std::vector<Circle>& circles, const std::string& work) {
    const StackInput input = makeStackInput(circles);
    return checkStack(input, parseResult(work, input.circles));
}

TEST(StackCheck, RightResultIsRight) {
    const StackCheck c = judge(kPair, kHead + arc(kPair[0], 60, 300) + whole(kPair[1]) + kTail);
    EXPECT_TRUE(c.right);
    EXPECT_EQ(c.points.ends, 2);
    EXPECT_EQ(c.points.endsOff, 0);
    EXPECT_EQ(c.points.midsInside, 0);
    // Ends within the tolerance still count as right.
    EXPECT_TRUE(
        judge(kPair, kHead + arc(kPair[0], 60.00002, 299.99999) + whole(kPair[1]) + kTail).right);
}

TEST(StackCheck, ArcThroughZeroWithNegativeStart) {
    // A unit circle under one at x = -1 keeps -120 .. 120 degrees.
    const std::vector<Circle> pair{{0, 0, 1}, {-1, 0, 1}};
    EXPECT_TRUE(judge(pair, kHead + arc(pair[0], -120, 120) + whole(pair[1]) + kTail).right);
    // 120 .. 240 is the covered side.
    const StackCheck wrong = judge(pair, kHead + arc(pair[0], 120, 240) + whole(pair[1]) + kTail);
    EXPECT_FALSE(wrong.right);
    ASSERT_EQ(wrong.wrongCircles.size(), 1u);
    EXPECT_EQ(wrong.wrongCircles[0], 0);
    EXPECT_EQ(wrong.points.midsInside, 1);
    EXPECT_EQ(wrong.points.endsOff, 0);
}

TEST(StackCheck, UncutCircleIsWrongByTheCoveredArc) {
    const StackCheck c = judge(kPair, kHead + whole(kPair[0]) + whole(kPair[1]) + kTail);
    EXPECT_FALSE(c.right);
    // The covered arc from -60 to 60 degrees on a unit circle.
    EXPECT_NEAR(static_cast<double>(c.circles[0].worstDifference), 2 * 3.14159265358979 / 3, 1e-12);
}

TEST(StackCheck, EndsOffTheCrossing) {
    const StackCheck c = judge(kPair, kHead + arc(kPair[0], 61, 300) + whole(kPair[1]) + kTail);
    EXPECT_FALSE(c.right);
    EXPECT_EQ(c.points.endsOff, 1);
}

TEST(StackCheck, LostAndDoubledPieces) {
    // Written twice: the pieces overlap.
    const StackCheck twice = judge(
        kPair, kHead + arc(kPair[0], 60, 300) + arc(kPair[0], 100, 200) + whole(kPair[1]) + kTail);
    EXPECT_FALSE(twice.right);
    EXPECT_GT(twice.circles[0].overlap, 1);
    // Not written at all.
    const StackCheck lost = judge(kPair, kHead + whole(kPair[1]) + kTail);
    EXPECT_FALSE(lost.right);
    // Split at 180 into two abutting pieces: still the same set.
    EXPECT_TRUE(judge(kPair, kHead + arc(kPair[0], 60, 180) + arc(kPair[0], 180, 300) +
                                 whole(kPair[1]) + kTail)
                    .right);
}

TEST(StackCheck, StraysAndZeroLengthArcs) {
    const StackCheck stray =
        judge(kPair, kHead + arc(kPair[0], 60, 300) + whole(kPair[1]) + whole({5, 5, 1}) + kTail);
    EXPECT_EQ(stray.strays, 1);
    EXPECT_FALSE(stray.right);
    const StackCheck zero = judge(
        kPair, kHead + arc(kPair[0], 60, 300) + arc(kPair[0], 30, 30) + whole(kPair[1]) + kTail);
    EXPECT_EQ(zero.points.zeroLength, 1);
    // Read back, an arc whose ends are equal is the whole circle.
    EXPECT_FALSE(zero.right);
}

TEST(StackCheck, RefusedCirclesLeaveTheStack) {
    // The third circle was refused at a limit: its record is echoed before
    // the headers and it covers nothing.
    const std::vector<Circle> three{{0, 0, 1}, {1, 0, 1}, {0, 0, 5}};
    const std::string work = "h# limit(30)\n" + whole(three[2]) + kHead + arc(three[0], 60, 300) +
                             whole(three[1]) + kTail;
    const StackCheck c = judge(three, work);
    EXPECT_EQ(c.refused, 1);
    EXPECT_EQ(c.accepted, 2);
    EXPECT_TRUE(c.right);
}

}  // namespace
}  // namespace geomcheck
