// Which records of an exchange file the preview draws, and with which
// values: the two "ci" forms chosen by counting blanks, fields carried over
// from the previous circle record, closed curves and arcs, line segments,
// and what is skipped.
#include "view_records.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using discveil::view::ParsedFile;
using discveil::view::parseRecords;
using discveil::view::Shape;

namespace {

struct Want {
    char kind;    // 'c' curve, 's' segment
    int line;     // 1-based line number
    double v[7];  // curve: cx cy r start end flat tilt; segment: x1 y1 x2 y2
    bool closed;  // curves only
};

Want circle(int line, double cx, double cy, double r) {
    return Want{'c', line, {cx, cy, r, 0, 0, 1, 0}, true};
}
Want curve(int line, double cx, double cy, double r, double s, double e, double f, double t) {
    return Want{'c', line, {cx, cy, r, s, e, f, t}, s == e};
}
Want segment(int line, double x1, double y1, double x2, double y2) {
    return Want{'s', line, {x1, y1, x2, y2, 0, 0, 0}, false};
}

struct Case {
    const char* name;
    std::string text;
    std::vector<Want> want;
    std::size_t nonFinite = 0;
};

std::vector<Case> cases() {
    return {
        {"ThreeValueCircle", "ci 10 20 5\n", {circle(1, 10, 20, 5)}},
        {"CrLfLineEnd", "ci 10 20 5\r\n", {circle(1, 10, 20, 5)}},
        {"NoFinalLineEnd", "hd\nci -1.5 2e1 0.25", {circle(2, -1.5, 20, 0.25)}},
        {"SevenValueArc", "ci 1 2 3 30 120 0.5 15\n", {curve(1, 1, 2, 3, 30, 120, 0.5, 15)}},
        {"SevenValueClosedEllipse",
         "ci 1 2 3 45 45 0.5 15\n",
         {curve(1, 1, 2, 3, 45, 45, 0.5, 15)}},
        {"NegativeFlatnessIsClosedCircle", "ci 1 2 3 30 120 -1 15\n", {circle(1, 1, 2, 3)}},
        {"NegativeStartKept", "ci 0 0 4 -60 60 1 0\n", {curve(1, 0, 0, 4, -60, 60, 1, 0)}},
        // Only the character 0x20 counts as a blank: three of them and a tab
        // are the 3-value form, and what follows the third value is ignored.
        {"TabIsNotABlank", "ci 5 6 7\t8\n", {circle(1, 5, 6, 7)}},
        {"FourNumbersAreTheSevenValueForm", "ci 5 6 7 8\n", {curve(1, 5, 6, 7, 8, 0, 0, 0)}},
        // A trailing blank makes four blanks: the 7-value form, the missing
        // fields still 0 in the first circle record, so start equals end.
        {"TrailingBlankFirstRecord", "ci 10 20 5 \n", {curve(1, 10, 20, 5, 0, 0, 0, 0)}},
        {"DoubleBlankAfterCi", "ci  5 6 7\n", {curve(1, 5, 6, 7, 0, 0, 0, 0)}},
        // Missing fields come from the previous circle record.
        {"FieldsCarriedFromPreviousArc",
         "ci 0 0 1 10 50 0.5 30\nci 5 6 7 \n",
         {curve(1, 0, 0, 1, 10, 50, 0.5, 30), curve(2, 5, 6, 7, 10, 50, 0.5, 30)}},
        // A 3-value record leaves flatness 1 and zero angles and tilt behind.
        {"ThreeValueRecordResetsCarriedFields",
         "ci 0 0 1 10 50 0.5 30\nci 5 6 7\nci 8 9 4 \n",
         {curve(1, 0, 0, 1, 10, 50, 0.5, 30), circle(2, 5, 6, 7), curve(3, 8, 9, 4, 0, 0, 1, 0)}},
        {"NegativeFlatnessResetsCarriedFields",
         "ci 0 0 1 10 50 -3 30\nci 8 9 4 \n",
         {circle(1, 0, 0, 1), curve(2, 8, 9, 4, 0, 0, 1, 0)}},
        // The scan stops at the first field that does not parse.
        {"UnparsedFieldKeepsPrevious",
         "ci 4 5 6\nci 1 x 3\n",
         {circle(1, 4, 5, 6), circle(2, 1, 5, 6)}},
        {"ScanWithoutBlanksBetweenSignedNumbers",
         "ci 4 5 6\nci 1-2 3\n",
         {circle(1, 4, 5, 6), curve(2, 1, -2, 3, 0, 0, 1, 0)}},
        // A NUL byte ends the line as read: three blanks before it.
        {"NulEndsTheLine", std::string("ci 1 2 3\0 4 5 6", 15), {circle(1, 1, 2, 3)}},
        {"RadiusZeroNotDrawn", "ci 0 0 0\nci 1 1 1\n", {circle(2, 1, 1, 1)}},
        {"NanSkipped", "ci nan 0 1\nci 0 0 1 inf 20 1 0\nci 3 3 3\n", {circle(3, 3, 3, 3)}, 2},
        {"SegmentLeadingBlank", " 0 0 10 10\n", {segment(1, 0, 0, 10, 10)}},
        {"SegmentLeadingMinus", "-1 2 3 -4\n", {segment(1, -1, 2, 3, -4)}},
        {"SegmentLeadingDigitCrLf", "1.5 2 3 4\r\n", {segment(1, 1.5, 2, 3, 4)}},
        {"SegmentLeadingPointAndTab", ".5\t2 3 4 \n", {segment(1, 0.5, 2, 3, 4)}},
        {"SegmentNeedsExactlyFourNumbers", " 1 2 3\n 1 2 3 4 5\n 1 2 3 4 x\n", {}},
        {"SegmentWithNan", " nan 0 1 1\n 0 0 1 1\n", {segment(2, 0, 0, 1, 1)}, 1},
        {"OtherRecordsSkipped",
         "hq\nhs\nlc3\nlt2\nly1f\nlg2\ncn0 1 2 3 4\n# ci 1 2 3\nz\nbz\npt 1 2\nch 0 0 1 0 text\n"
         "h# message(3)\n\nxyz 1 2 3 4\n",
         {}},
        {"MixedFileLineNumbers",
         "hd\nlc1 \nci 0 0 1\n 0 0 1 1\n#\nci 2 0 1 90 180 1 0\n",
         {circle(3, 0, 0, 1), segment(4, 0, 0, 1, 1), curve(6, 2, 0, 1, 90, 180, 1, 0)}},
    };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RecordCases : public ::testing::TestWithParam<Case> {};

TEST_P(RecordCases, DrawsTheExpectedShapes) {
    const Case& c = GetParam();
    const ParsedFile f = parseRecords(c.text);
    EXPECT_EQ(f.nonFinite, c.nonFinite);
    ASSERT_EQ(f.shapes.size(), c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i) {
        const Want& w = c.want[i];
        const Shape& s = f.shapes[i];
        SCOPED_TRACE("shape " + std::to_string(i));
        EXPECT_EQ(s.line, w.line);
        if (w.kind == 's') {
            ASSERT_EQ(s.kind, Shape::Kind::Segment);
            EXPECT_DOUBLE_EQ(s.segment.x1, w.v[0]);
            EXPECT_DOUBLE_EQ(s.segment.y1, w.v[1]);
            EXPECT_DOUBLE_EQ(s.segment.x2, w.v[2]);
            EXPECT_DOUBLE_EQ(s.segment.y2, w.v[3]);
        } else {
            ASSERT_EQ(s.kind, Shape::Kind::Curve);
            EXPECT_EQ(discveil::isClosedRecord(s.curve), w.closed);
            EXPECT_DOUBLE_EQ(s.curve.x, w.v[0]);
            EXPECT_DOUBLE_EQ(s.curve.y, w.v[1]);
            EXPECT_DOUBLE_EQ(s.curve.radius, w.v[2]);
            EXPECT_DOUBLE_EQ(s.curve.flatness, w.v[5]);
            EXPECT_DOUBLE_EQ(s.curve.tilt, w.v[6]);
            if (!w.closed) {
                EXPECT_DOUBLE_EQ(s.curve.start, w.v[3]);
                EXPECT_DOUBLE_EQ(s.curve.end, w.v[4]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(View, RecordCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(RecordCounts, LinesAndCircleRecords) {
    const ParsedFile f = parseRecords("hd\nci 0 0 1\nci nan 0 1\n 0 0 1 1\nci 0 0 0\n");
    EXPECT_EQ(f.lines, 5u);
    EXPECT_EQ(f.circleRecords, 3u);
    EXPECT_EQ(f.shapes.size(), 2u);
    EXPECT_EQ(f.nonFinite, 1u);
}

TEST(RecordCounts, EmptyTextHasNothing) {
    const ParsedFile f = parseRecords("");
    EXPECT_EQ(f.lines, 0u);
    EXPECT_TRUE(f.shapes.empty());
}

// The preview notes a file beyond discveil's line limit as discveil counts
// it: a line of 254 characters or more (line feed included) counts once for
// every 254.
TEST(RecordCounts, LineLimitCountsPiecesAsDiscveilDoes) {
    const std::string line = "hd\n";
    std::string atLimit;
    for (int k = 0; k < 50000; ++k) atLimit += line;
    EXPECT_FALSE(parseRecords(atLimit).overLineLimit);
    EXPECT_TRUE(parseRecords(atLimit + line).overLineLimit);
    // 49999 short lines and one of 300 characters with its line feed: two
    // pieces, 50001 in all.
    std::string longLast;
    for (int k = 0; k < 49999; ++k) longLast += line;
    const std::string withLong = longLast + std::string(299, 'x') + "\n";
    EXPECT_EQ(parseRecords(withLong).lines, 50000u);
    EXPECT_TRUE(parseRecords(withLong).overLineLimit);
}

}  // namespace
