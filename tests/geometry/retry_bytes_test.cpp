// Where the numeric search cuts, the retry changes nothing: the work file
// and standard output are the same bytes with and without it, at trace
// levels 0, 1 and 2 and in both output modes. And the switch is live: where
// the search makes no cut, the retry does change the result and marks it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "pass/whole_pass.h"
#include "stack_check.h"

namespace geomcheck {
namespace {

struct BytesCase {
    std::string name;
    std::string input;
};

discveil::PassOutput run(const std::string& input, int traceLevel, int mode, bool retry) {
    discveil::Settings settings;
    settings.traceLevel = traceLevel;
    settings.mode = mode == 1 ? discveil::OutputMode::Replace : discveil::OutputMode::Offset;
    return runPass(input, settings, Path{retry, false});
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

void expectSameBytes(const std::string& input) {
    for (int mode : {1, 0}) {
        for (int level : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", trace level " << level);
            const discveil::PassOutput plain = run(input, level, mode, false);
            const discveil::PassOutput retried = run(input, level, mode, true);
            EXPECT_EQ(retried.workFile, plain.workFile);
            EXPECT_EQ(retried.standardOutput, plain.standardOutput);
            EXPECT_EQ(retried.circlesStored, plain.circlesStored);
            EXPECT_EQ(count(retried.workFile, "# retry"), 0);
        }
    }
}

// Circles only: the search cuts every crossing right (the result without
// the retry is exactly right against the closed form), and no pair is
// nearly tangent.
const BytesCase kCircleCases[] = {
    {"workedPair", "ci 12 3 8\nci 0 0 10\n"},
    {"workedPairReversed", "ci 0 0 10\nci 12 3 8\n"},
    {"workedPairHalf", "ci 6 1.5 4\nci 0 0 5\n"},
    {"workedPairTwice", "ci 24 6 16\nci 0 0 20\n"},
    {"workedPairTenTimes", "ci 120 30 80\nci 0 0 100\n"},
    {"threeCircles", "ci 12 3 8\nci 0 0 10\nci 6 -9 7\n"},
    {"splitByTheThird", "ci 0 0 10\nci 15 0 8\nci 0 12 5\n"},
    {"chain", "ci 0 0 5\nci 7 1 5\nci 14 0 5\nci 21 -1 5\nci 28 0 5\n"},
    {"withOtherRecords", "hq\nlc3\nci 12 3 8\n# note\nci 0 0 10\nzz\n"},
};

class SameBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(SameBytes, WhereTheSearchCutsEveryCrossing) {
    const BytesCase& k = GetParam();
    // The premise: the search alone gets these right.
    std::vector<Circle> circles;
    for (std::size_t at = 0; at < k.input.size();) {
        const std::size_t end = k.input.find('\n', at);
        const std::string line = k.input.substr(at, end - at);
        Circle c;
        if (std::sscanf(line.c_str(), "ci %lf %lf %lf", &c.x, &c.y, &c.r) == 3)
            circles.push_back(c);
        at = end + 1;
    }
    const StackInput input = makeStackInput(circles);
    const StackCheck plain = checkStack(input, runProgram(input, false));
    ASSERT_TRUE(plain.right) << "not a case the search cuts right";
    for (std::size_t i = 0; i < circles.size(); ++i) {
        for (std::size_t j = i + 1; j < circles.size(); ++j) {
            if (coverOf(circles[i], circles[j]).kind == Cover::Crossing) {
                ASSERT_GT(crossingAngle(circles[i], circles[j]), 0.1L);
            }
        }
    }
    expectSameBytes(k.input);
}

INSTANTIATE_TEST_SUITE_P(Circles, SameBytes, ::testing::ValuesIn(kCircleCases),
                         [](const ::testing::TestParamInfo<BytesCase>& info) {
                             return info.param.name;
                         });

// Random crossing pairs at radius 10: every one that the search alone cuts
// right keeps its bytes.
TEST(SameBytes, RandomPairsThatTheSearchCuts) {
    Random random(77);
    int cases = 0;
    for (int k = 0; k < 40; ++k) {
        const Circle a{random.uniform(-5, 5), random.uniform(-5, 5), random.uniform(3, 10)};
        const double d = random.uniform(0.5, 1.5) * a.r;
        const double t = random.uniform(0, 6.283185307179586);
        const Circle b{a.x + d * std::cos(t), a.y + d * std::sin(t), random.uniform(3, 10)};
        const StackInput input = makeStackInput({a, b});
        if (coverOf(input.circles[0], input.circles[1]).kind != Cover::Crossing) continue;
        if (crossingAngle(input.circles[0], input.circles[1]) < 0.1L) continue;
        if (!checkStack(input, runProgram(input, false)).right) continue;
        SCOPED_TRACE(input.text);
        expectSameBytes(input.text);
        ++cases;
    }
    EXPECT_GE(cases, 10) << "too few pairs that the search cuts right";
}

// Ellipses cut by the search: the retry leaves them as they are.
const BytesCase kEllipseCases[] = {
    {"ellipseUnderCircle", "ci 12 3 8 0 0 0.6 30\nci 0 0 10\n"},
    {"circleUnderEllipse", "ci 12 3 8\nci 0 0 10 0 0 0.7 0\n"},
};

class SameBytesEllipses : public ::testing::TestWithParam<BytesCase> {};

TEST_P(SameBytesEllipses, WhereTheSearchCuts) {
    const BytesCase& k = GetParam();
    // The premise: the search cuts the lower curve (clipping runs).
    ASSERT_EQ(count(run(k.input, 1, 1, false).workFile, "# KSORT()"), 1);
    expectSameBytes(k.input);
}

INSTANTIATE_TEST_SUITE_P(Ellipses, SameBytesEllipses, ::testing::ValuesIn(kEllipseCases),
                         [](const ::testing::TestParamInfo<BytesCase>& info) {
                             return info.param.name;
                         });

// Where the search makes no cut, the retry acts and says so in the trace.
struct LiveCase {
    std::string name;
    std::string input;
    std::string marker;
};

const LiveCase kLiveCases[] = {
    {"largeCircles", "ci 12000 3000 8000\nci 0 0 10000\n", "# retry aaa(0) circles\n"},
    {"touchingInside", "ci 3 4 5\nci 0 0 10\n", "# retry aaa(0) inside\n"},
    {"largeEllipse", "ci 12000 3000 8000 0 0 0.6 30\nci 0 0 10000\n", "# retry aaa(0) conic("},
};

class RetrySwitch : public ::testing::TestWithParam<LiveCase> {};

TEST_P(RetrySwitch, ChangesWhatTheSearchMissed) {
    const LiveCase& k = GetParam();
    const discveil::PassOutput plain = run(k.input, 1, 1, false);
    const discveil::PassOutput retried = run(k.input, 1, 1, true);
    EXPECT_EQ(count(plain.workFile, "# KSORT()"), 0) << "the search cut it";
    EXPECT_EQ(count(plain.workFile, "# retry"), 0);
    EXPECT_EQ(count(retried.workFile, k.marker), 1) << retried.workFile;
    EXPECT_EQ(count(retried.standardOutput, k.marker), 1);
    EXPECT_NE(run(k.input, 0, 1, true).workFile, run(k.input, 0, 1, false).workFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, RetrySwitch, ::testing::ValuesIn(kLiveCases),
                         [](const ::testing::TestParamInfo<LiveCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace geomcheck
