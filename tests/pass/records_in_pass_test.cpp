// Records through the whole pass: what becomes of each record, the
// attributes the epilogue shows, and the circle records the writer writes.
#include <gtest/gtest.h>

#include <string>

#include "pass/whole_pass.h"

namespace discveil {
namespace {

// The lines a pass writes before the writer's headers.
std::string filtered(const std::string& input, OutputMode mode = OutputMode::Replace) {
    // Inputs must leave colour and line type unset. Otherwise the headers do not read 20, find
    // returns npos, and the whole work file comes back, headers and epilogue included.
    Settings settings;
    settings.mode = mode;
    const std::string work = runInMemory(input, settings).workFile;
    return work.substr(0, work.find("lc20 \nlt20 \n"));
}

// The line is a std::string rather than a C string so that a case can hold NUL bytes.
struct RecordCase {
    const char* why;
    std::string line;
    std::string replaceMode;  // what the pass writes for it
    std::string offsetMode;
};

// Offset mode lets only comments, z and bz records through. Replace mode echoes the rest as well,
// apart from hs and hc, which vanish, and hq, which is cut down to hd. The NUL case passes its
// length of 4 explicitly, because the literal would otherwise end after the t.
TEST(RecordFilter, EchoesRewritesOrDropsEachKindOfRecord) {
    const RecordCase cases[] = {
        {"hq becomes hd, rest dropped", "hq JW_CAD\n", "hd\n", ""},
        {"hs dropped", "hs 1\n", "", ""},
        {"hc dropped", "hcx\n", "", ""},
        {"comment echoed", "# note\n", "# note\n", "# note\n"},
        {"z echoed", "z 1\n", "z 1\n", "z 1\n"},
        {"bz echoed", "bz 2\n", "bz 2\n", "bz 2\n"},
        {"b alone is another record", "bq\n", "bq\n", ""},
        {"line record", " 0 0 10 10\n", " 0 0 10 10\n", ""},
        {"empty line", "\n", "\n", ""},
        {"h alone", "h\n", "h\n", ""},
        {"arc record echoed", "ci 1 2 3 10 20 1 0\n", "ci 1 2 3 10 20 1 0\n", ""},
        {"last line gets its line end", "pt 1 2", "pt 1 2\n", ""},
        {"NUL bytes pass", std::string("t\0x\n", 4), std::string("t\0x\n", 4), ""},
        {"lone CR passes", "a\rb\n", "a\rb\n", ""},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(filtered(c.line, OutputMode::Replace), c.replaceMode);
        EXPECT_EQ(filtered(c.line, OutputMode::Offset), c.offsetMode);
    }
}

// Both modes end with the same headers and epilogue, so the attributes are collected even when
// their records are not echoed. The later cn5 does not show in the epilogue, because the cn0
// before it was the first cn.
TEST(RecordFilter, AttributeRecordsAreEchoedOnlyInReplaceMode) {
    const std::string input = "lc3\nlt2\nly1f\nlg7\ncn0 1 2 3 4\ncn5\n";
    const std::string written = "lc3 \nlt2 \ncn0 1.00 2.00 3.00 4\nlg7\nly1f\nlt2\nlc3\n";
    EXPECT_EQ(runInMemory(input, Settings{}).workFile, input + written);
    Settings offset;
    offset.mode = OutputMode::Offset;
    EXPECT_EQ(runInMemory(input, offset).workFile, written);
}

// The epilogue shows the first-seen attributes.
std::string epilogue(const std::string& input) {
    // The match is the end of the colour header followed by the line-type header, and adding 2
    // steps over the blank and the line feed. An input line that ends in a blank and is followed
    // by an lt record would match too early.
    const std::string work = runInMemory(input, Settings{}).workFile;
    return work.substr(work.find(" \nlt") + 2);
}

// The tail leaves out the colour header, but the colour is still checked, as the last line of the
// epilogue repeats it.
struct AttributeCase {
    const char* why;
    std::string input;
    std::string tail;  // from the line-type header on
};

// An unset group or layer shows as 14, which is the sentinel 20 in hexadecimal. Because 20 means
// unset, lc20 followed by lc5 gives 5, while lc3 followed by lc4 stays at 3. The first cn settles
// the text style for good: after cn3, a later cn0 with valid sizes changes nothing in the
// epilogue.
TEST(RecordFilter, FirstSeenAttributesTakeTheFirstValueOtherThan20) {
    const AttributeCase cases[] = {
        {"nothing set: the sentinel", "", "lt20 \nlg14\nly14\nlt20\nlc20\n"},
        {"first value wins", "lc3\nlc4\n", "lt20 \nlg14\nly14\nlt20\nlc3\n"},
        {"20 leaves the sentinel for the next", "lc20\nlc5\n", "lt20 \nlg14\nly14\nlt20\nlc5\n"},
        {"no number: the last value, 1 at first", "lc\nlc6\n", "lt20 \nlg14\nly14\nlt20\nlc1\n"},
        {"hexadecimal group and layer", "lg1a\nly0\n", "lt20 \nlg1a\nly0\nlt20\nlc20\n"},
        {"line type", "lt9\n", "lt9 \nlg14\nly14\nlt9\nlc20\n"},
        {"first cn is a cn0", "cn0 2 3 0.5 7\ncn3\ncn0 9 9 9 9\n",
         "lt20 \ncn0 2.00 3.00 0.50 7\nlg14\nly14\nlt20\nlc20\n"},
        {"first cn is a style", "cn3\ncn0 2 3 0.5 7\n", "lt20 \ncn3\nlg14\nly14\nlt20\nlc20\n"},
        {"cn0 with no positive width", "cn0 0 3 0.5 7\n", "lt20 \nlg14\nly14\nlt20\nlc20\n"},
        {"style above 10 is not written", "cn11\n", "lt20 \nlg14\nly14\nlt20\nlc20\n"},
        {"negative style is written", "cn-2\n", "lt20 \ncn-2\nlg14\nly14\nlt20\nlc20\n"},
        {"cn without number keeps 1", "cnx\n", "lt20 \ncn1\nlg14\nly14\nlt20\nlc20\n"},
        {"cn0 fields stop at the first bad one", "cn0 4 x 5 6\n",
         "lt20 \ncn0 4.00 0.00 0.00 0\nlg14\nly14\nlt20\nlc20\n"},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(epilogue(c.input), c.tail);
    }
}

// The circle records the writer produces, after the headers.
std::string circles(const std::string& input) {
    const std::string work = runInMemory(input, Settings{}).workFile;
    // The 6 is the length of the line-type header. Both this search and the one for lg14 need
    // inputs that set no line type, group or text style, since the epilogue must start with the
    // sentinel group.
    const std::size_t start = work.find("lt20 \n") + 6;
    return work.substr(start, work.find("lg14") - start);
}

struct CircleCase {
    const char* why;
    std::string input;
    std::string records;
};

// The number of blanks picks the form, not the number of values. A trailing blank after the radius
// makes four, so angles, flatness and tilt come from the previous record, or are 0 at the start.
// In the last case the kept angles 10 and 10 are equal, so the second record counts as closed and
// takes over flatness 0.5 and tilt 7. Circles that share a case lie far apart, so none hides part
// of another.
TEST(CircleIntake, ReadsTheFormByItsBlanksAndKeepsUnreadFields) {
    const CircleCase cases[] = {
        {"three values: closed circle", "ci 10 20 5\n",
         "ci 10.000000000000 20.000000000000 5.000000000000\n"},
        {"a fourth blank selects seven values: flatness 0 from the start", "ci 10 20 5 \n",
         "ci 10.000000000000 20.000000000000 5.000000000000 0.000000000000 0.000000000000 "
         "0.000000 0.000000\n"},
        {"seven values, closed ellipse: written from 0 to 0", "ci 1 2 3 45 45 0.5 30\n",
         "ci 1.000000000000 2.000000000000 3.000000000000 0.000000000000 0.000000000000 "
         "0.500000 30.000000\n"},
        {"negative flatness is a closed circle", "ci 1 2 3 10 20 -1 30\n",
         "ci 1.000000000000 2.000000000000 3.000000000000\n"},
        {"unparsed values keep the previous circle's", "ci 100 0 5\nci 7 y z\n",
         "ci 100.000000000000 0.000000000000 5.000000000000\n"
         "ci 7.000000000000 0.000000000000 5.000000000000\n"},
        {"a fourth blank keeps the previous record's angles, flatness and tilt",
         "ci 50 0 1 10 10 0.5 7\nci 0 0 2 \n",
         "ci 50.000000000000 0.000000000000 1.000000000000 0.000000000000 0.000000000000 "
         "0.500000 7.000000\n"
         "ci 0.000000000000 0.000000000000 2.000000000000 0.000000000000 0.000000000000 "
         "0.500000 7.000000\n"},
    };
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(circles(c.input), c.records);
    }
}

// The arcs are never laid, yet each raises the record count, which is why a second closed circle
// is already refused.
TEST(CircleIntake, ArcRecordsAreEchoedAndCountTowardsTheCircleLimit) {
    std::string input;
    for (int k = 0; k < 20; ++k) input += "ci 0 0 1 10 20 1 0\n";
    input += "ci 0 0 1\nci 50 0 1\n";
    std::string expected;
    for (int k = 0; k < 20; ++k) expected += "ci 0 0 1 10 20 1 0\n";
    // The first closed circle is taken although 21 records were read; the
    // next is refused with the count 22 and echoed after the message.
    expected +=
        "h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0\x93\x78\x82\xF0"
        "\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(22)\nci 50 0 1\n";
    // The closed circle that was taken is absent from the expected text because its record is
    // written only after the headers, where filtered stops.
    EXPECT_EQ(filtered(input), expected);
}

// The sixteenth closed circle is the first to be refused, and the message carries the count 16. It
// is written in both modes, but the echo of the record follows only in replace mode.
TEST(CircleIntake, RefusedCircleRecordFollowsItsLimitMessage) {
    std::string input;
    // Radius 1 at centres 10 apart keeps the circles from touching, so only the count can cause
    // the refusal.
    for (int k = 0; k < 16; ++k) input += "ci " + std::to_string(10 * k) + " 0 1\n";
    const std::string work = runInMemory(input, Settings{}).workFile;
    EXPECT_EQ(work.substr(0, work.find("lc20 ")),
              "h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0\x93\x78\x82\xF0"
              "\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(16)\nci 150 0 1\n");
    Settings offset;
    offset.mode = OutputMode::Offset;
    const std::string offsetWork = runInMemory(input, offset).workFile;
    // A circle that was taken would be written with 12 decimals, so this short form could come
    // only from an echo.
    EXPECT_EQ(offsetWork.find("ci 150 0 1\n"), std::string::npos) << "never echoed in offset mode";
    EXPECT_NE(offsetWork.find("(16)\n"), std::string::npos);
}

TEST(LongLines, AreOneRecordClassifiedByTheirOwnStart) {
    // A continuation that looks like a record must not become one.
    const std::string longComment = "#" + std::string(253, 'x') + "ci 0 0 5\n";
    // The hq at the end would turn into hd if the tail were classified by itself. As part of a q
    // record it is echoed unchanged in replace mode and dropped in offset mode.
    const std::string longOther = "q" + std::string(300, 'y') + "hq\n";
    EXPECT_EQ(filtered(longComment + longOther, OutputMode::Replace), longComment + longOther);
    EXPECT_EQ(filtered(longComment + longOther, OutputMode::Offset), longComment);
    // A long circle record is scanned over its whole line.
    const std::string longCircle = "ci 1 2 " + std::string(300, '0') + "3\n";
    // The radius 3 comes after 300 zeros, so a scan that stopped early would read 0 instead.
    EXPECT_EQ(circles(longCircle), "ci 1.000000000000 2.000000000000 3.000000000000\n");
}

// Line indexes start at 0, so the three pieces of the comment take 0, 1 and 2. Changing the piece
// length could change the index expected here.
TEST(LongLines, AdvanceTheLineIndexByTheirPieces) {
    Settings traced;
    traced.traceLevel = 2;
    const std::string input = "#" + std::string(600, 'x') + "\nci 0 0 1\n";
    const std::string out = runInMemory(input, traced).standardOutput;
    // 602 characters are three pieces, so the circle record is line 3.
    EXPECT_NE(out.find("jw_line_cnt<3>"), std::string::npos) << out;
    EXPECT_NE(out.find("# jd_xmax= 4 stepcnt= 0 \n"), std::string::npos) << out;
}

}  // namespace
}  // namespace discveil
