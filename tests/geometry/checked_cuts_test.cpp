// Every planned cut judged against the exact crossings, seen from outside:
// the program with the check (as it runs) against the program without it
// (the retry of missed crossings on, the search's own cuts kept), both
// judged by the independent geometry of scenes.h.
//
//   - none made worse: a generated stack of any kind and size that is
//     exactly right without the check is exactly right with it;
//   - bytes kept: where every cut without the check is right (the stack
//     and each of its prefixes come out exactly right, so no wrong cut is
//     hidden under a later curve) and every curve is of size 1 or more
//     (below, the check holds a cut to 1e-5 of the pair's size, finer than
//     the scenes' 1e-4), the work file and standard output are the same
//     bytes with the check, at trace levels 0 and 1;
//   - the faults that the check mends, each drawn wrong without it and
//     exactly right with it.
//
// The number of stacks per kind and size is DISCVEIL_GEOMETRY_STACKS
// (fewer under the sanitizers, at -O0 and under Wine).
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "scenes.h"

#ifndef DISCVEIL_GEOMETRY_STACKS
#define DISCVEIL_GEOMETRY_STACKS 40
#endif

namespace geomcheck {
namespace {

constexpr int kStacks = DISCVEIL_GEOMETRY_STACKS;

struct Cell {
    SceneKind kind;
    double largestRadius;
    std::uint64_t seed;
};

std::vector<Cell> allCells() {
    std::vector<Cell> cells;
    std::uint64_t seed = 9100;
    for (SceneKind kind : kSceneKinds) {
        for (double size : kLargestRadii) cells.push_back({kind, size, seed++});
    }
    return cells;
}

std::string cellName(const ::testing::TestParamInfo<Cell>& info) {
    std::ostringstream os;
    os << sceneName(info.param.kind) << "_LargestRadius"
       << static_cast<long>(info.param.largestRadius);
    return os.str();
}

void PrintTo(const Cell& cell, std::ostream* os) {
    *os << sceneName(cell.kind) << " at largest radius " << cell.largestRadius << ", seed "
        << cell.seed;
}

class CheckedCuts : public ::testing::TestWithParam<Cell> {};

TEST_P(CheckedCuts, MakeNoStackWorse) {
    const Cell& cell = GetParam();
    const Real tolerance = sceneTolerance(cell.kind, cell.largestRadius);
    Random random(cell.seed);
    int rightBefore = 0;
    int rightAfter = 0;
    for (int k = 0; k < kStacks; ++k) {
        const CurveInput input = makeScene(cell.kind, random, cell.largestRadius);
        const bool before =
            checkScene(cell.kind, input, runCurves(input, kUnchecked), tolerance).right;
        const bool after =
            checkScene(cell.kind, input, runCurves(input, kChecked), tolerance).right;
        rightBefore += before;
        rightAfter += after;
        if (before) {
            EXPECT_TRUE(after) << "made worse by the check, stack " << k << ":\n" << input.text;
        }
    }
    std::cout << sceneName(cell.kind) << ", largest radius " << cell.largestRadius
              << ": exactly right " << rightBefore << "/" << kStacks << " unchecked, " << rightAfter
              << "/" << kStacks << " checked\n";
}

// Every curve's larger semi-axis is 1 or more: every pair of the stack is.
bool everyCurveOfSizeOne(const CurveInput& input) {
    for (const Curve& c : input.curves) {
        if (!(std::max(c.r, c.r * c.flat) >= 1)) return false;
    }
    return true;
}

TEST_P(CheckedCuts, KeepTheBytesWhereEveryCutWasRight) {
    const Cell& cell = GetParam();
    const Real tolerance = sceneTolerance(cell.kind, cell.largestRadius);
    Random random(cell.seed);
    int compared = 0;
    for (int k = 0; k < kStacks; ++k) {
        const CurveInput input = makeScene(cell.kind, random, cell.largestRadius);
        if (!everyCurveOfSizeOne(input)) continue;
        if (!rightAtEveryStep(cell.kind, input, kUnchecked, tolerance)) continue;
        ++compared;
        for (int level : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "stack " << k << ", trace level " << level << ":\n"
                                              << input.text);
            discveil::Settings settings;
            settings.traceLevel = level;
            const discveil::PassOutput before = runPass(input.text, settings, kUnchecked);
            const discveil::PassOutput after = runPass(input.text, settings, kChecked);
            EXPECT_EQ(after.workFile, before.workFile);
            EXPECT_EQ(after.standardOutput, before.standardOutput);
        }
    }
    std::cout << sceneName(cell.kind) << ", largest radius " << cell.largestRadius << ": "
              << compared << "/" << kStacks << " right at every step, bytes compared\n";
    // At largest radius 1 all curves but the largest are smaller than 1:
    // such stacks are compared only when they hold one curve of size 1.
    if (cell.largestRadius >= 10) {
        EXPECT_GE(compared, kStacks / 20) << "too few stacks to compare";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, CheckedCuts, ::testing::ValuesIn(allCells()), cellName);

// ---------------------------------------------------------------- mended faults

struct Fault {
    const char* name;
    const char* input;
    std::vector<Curve> curves;  // the same values
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

CurveInput asInput(const Fault& f) {
    CurveInput input;
    input.text = f.input;
    input.curves = f.curves;
    return input;
}

class Mended : public ::testing::TestWithParam<Fault> {};

TEST_P(Mended, WrongUncheckedRightChecked) {
    const Fault& f = GetParam();
    const CurveInput input = asInput(f);
    const ProgramResult before = runCurves(input, kUnchecked);
    const ProgramResult after = runCurves(input, kChecked);
    EXPECT_FALSE(checkCurveStack(input, before, kTolerance).right)
        << "not drawn wrong without the check:\n"
        << before.workFile;
    EXPECT_TRUE(checkCurveStack(input, after, kTolerance).right) << after.workFile;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Mended,
    ::testing::Values(
        // A small circle touching the inside of the earlier large one: the
        // large one stays whole.
        Fault{"touchingInside", "ci 0 0 10\nci 3 4 5\n", {{0, 0, 10, 1, 0}, {3, 4, 5, 1, 0}}},
        // A shallow crossing: about 354 degrees stay visible.
        Fault{"shallowCrossing",
              "ci 0 0 5.1874\nci 0.3569 12.8810 7.7108\n",
              {{0, 0, 5.1874, 1, 0}, {0.3569, 12.8810, 7.7108, 1, 0}}},
        // A crossing paired with itself a whole turn away.
        Fault{"turnAway",
              "ci 135.436876680 37.022084007 100\nci 33.931793798 58.519066838 7.149570952\n",
              {{135.436876680, 37.022084007, 100, 1, 0},
               {33.931793798, 58.519066838, 7.149570952, 1, 0}}},
        // Circles with tilts: 83 degrees visible, not 277.
        Fault{"tiltedCircles",
              "ci 18.241 17.913 11.697 0 0 1 120\nci 12.358 14.153 17.547 0 0 1 90\n",
              {{18.241, 17.913, 11.697, 1, 120}, {12.358, 14.153, 17.547, 1, 90}}},
        // A circle under an ellipse: the covered side was kept.
        Fault{"coveredSideKept",
              "ci -8.69 -9.19 4.6\nci -6.67 0.76 6.2 0 0 0.53 60\n",
              {{-8.69, -9.19, 4.6, 1, 0}, {-6.67, 0.76, 6.2, 0.53, 60}}},
        // Four crossings cut as two.
        Fault{"fourCrossings",
              "ci -2.934442802 -3.623735072 10 0 0 0.3 -78\n"
              "ci -0.623735072 -5.934442802 10 0 0 0.3 -12\n",
              {{-2.934442802, -3.623735072, 10, 0.3, -78},
               {-0.623735072, -5.934442802, 10, 0.3, -12}}},
        // Concentric ellipses touching at the short axis: the first stays whole.
        Fault{"concentricEllipses",
              "ci 169.919039141 12.682385771 20 0 0 0.25 0\n"
              "ci 169.919039141 12.682385771 15 0 0 0.333333333 0\n",
              {{169.919039141, 12.682385771, 20, 0.25, 0},
               {169.919039141, 12.682385771, 15, 0.333333333, 0}}},
        // Near-round ellipses of one flatness, not cut before.
        Fault{"nearRound",
              "ci 14.176181 15.262048 5 0 0 0.99759 0\nci 7.376181 10.737952 5 0 0 0.99759 0\n",
              {{14.176181, 15.262048, 5, 0.99759, 0}, {7.376181, 10.737952, 5, 0.99759, 0}}}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// Two discs together cover the first circle, touching it at (3, ±4): the
// arc left between them has ends that print equal, read back as the whole
// circle, and is not written on either path.
TEST(EndsPrintEqual, NotWrittenOnEitherPath) {
    const CurveInput input =
        makeCurveInput({{0, 0, 5, 1, 0}, {-6.6, 0, 10.4, 1, 0}, {12.6, 0, 10.4, 1, 0}});
    for (Path path : {kUnchecked, kChecked}) {
        const ProgramResult result = runCurves(input, path);
        EXPECT_TRUE(checkCurveStack(input, result, kTolerance).right) << result.workFile;
    }
}

}  // namespace
}  // namespace geomcheck
