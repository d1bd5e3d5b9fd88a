// The writer's records for each kind of entry, and the epilogue.
#include "pass/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace discveil {
namespace {

// hidden is tested before anything else matters: the hidden cases expect no text whether or not
// the radius is 0. The expected strings are compared whole, so a stray blank or an extra line
// fails the case.
struct EntryCase {
    const char* why;
    double sk, ek, hp;
    double cr;
    bool hidden;
    std::string replaceMode;
    std::string offsetMode;  // Amp 10
};

// Curve is filled by position as x, y, radius, flatness, tilt, start and end, which is not the
// order of EntryCase. All of these are doubles, so swapping two would still compile and would only
// show up as wrong records.
void setEntry(ArcTable& t, const EntryCase& c) {
    t.count = 1;
    t.entry[0] = Curve{1, -2, c.cr, c.hp, 15, c.sk, c.ek};
    t.hidden[0] = c.hidden;
}

// What the writer writes for one entry, after its headers.
std::string written(const ArcTable& table, OutputMode mode, int traceLevel = 0) {
    // The trace shares the work sink with the writer, so its lines appear between the records in
    // the order they were written.
    StringSink work, out;
    Trace trace(traceLevel, {work, out});
    Settings settings;
    settings.mode = mode;
    // The level is given both to the trace and to the settings, and the two are kept equal here.
    settings.traceLevel = traceLevel;
    writeVisibleArcs(table, settings, Attributes(), work, trace);
    // Default attributes print 20 in both headers, which makes them 12 characters long. Other
    // attributes could change that length and shift the cut into the records.
    return work.text.substr(std::string("lc20 \nlt20 \n").size());
}

std::string written(const EntryCase& c, OutputMode mode, int traceLevel = 0) {
    // A new table for each call keeps one case from seeing the entry or the hidden flag of
    // another.
    ArcTable table;
    setEntry(table, c);
    return written(table, mode, traceLevel);
}

constexpr OutputMode kReplace = OutputMode::Replace;
constexpr OutputMode kOffset = OutputMode::Offset;

// A record with equal ends is read back as a closed curve, so an arc whose printed ends agree must
// not be written. That covers -1e-15 and 1e-15, which print as -0 and 0 and read back equal. A
// closed ellipse uses the same rule on purpose: its stored end of 720 is written as 0, equal to
// its start. NaN is not equal to 0, so an arc with that radius is not taken for a removed one.
TEST(Writer, WritesEachKindOfEntryInBothModes) {
    const EntryCase cases[] = {
        {"closed circle", 0, 720, 1, 3, 0, "ci 1.000000000000 -2.000000000000 3.000000000000\n",
         "ci 1.000000000000 8.000000000000 3.000000000000\n"},
        {"closed ellipse: end written as 0", 0, 720, 0.5, 3, 0,
         "ci 1.000000000000 -2.000000000000 3.000000000000 0.000000000000 0.000000000000 "
         "0.500000 15.000000\n",
         "ci 1.000000000000 8.000000000000 3.000000000000 0.000000000000 0.000000000000 "
         "0.500000 15.000000\n"},
        {"flatness 1 only within rounding", 0, 720, 1 + 1e-15, 3, 0,
         "ci 1.000000000000 -2.000000000000 3.000000000000 0.000000000000 0.000000000000 "
         "1.000000 15.000000\n",
         "ci 1.000000000000 8.000000000000 3.000000000000 0.000000000000 0.000000000000 "
         "1.000000 15.000000\n"},
        {"arc through 0 keeps its negative start", -60, 60, 1, 3, 0,
         "ci 1.000000000000 -2.000000000000 3.000000000000 -60.000000000000 60.000000000000 "
         "1.000000 15.000000\n",
         "ci 1.000000000000 8.000000000000 3.000000000000 -60.000000000000 60.000000000000 "
         "1.000000 15.000000\n"},
        {"removed arc", 10, 20, 1, 0, 0, "", ""},
        {"zero-length arc would read back as a closed circle", 30, 30, 1, 3, 0, "", ""},
        {"zero-length arc of an ellipse", -0.0, 0, 0.5, 3, 0, "", ""},
        {"ends one ulp apart print equal", 53.13010235415598, 53.130102354156, 1, 3, 0, "", ""},
        {"ends that print -0 and 0 read back equal", -1e-15, 1e-15, 1, 3, 0, "", ""},
        {"ends 1e-12 apart are an arc", 10, 10.000000000001, 1, 3, 0,
         "ci 1.000000000000 -2.000000000000 3.000000000000 10.000000000000 10.000000000001 "
         "1.000000 15.000000\n",
         "ci 1.000000000000 8.000000000000 3.000000000000 10.000000000000 10.000000000001 "
         "1.000000 15.000000\n"},
        {"removed closed circle is still written", 0, 720, 1, 0, 0,
         "ci 1.000000000000 -2.000000000000 0.000000000000\n",
         "ci 1.000000000000 8.000000000000 0.000000000000\n"},
        {"hidden", 0, 720, 1, 3, 1, "", ""},
        {"hidden and removed", 10, 20, 1, 0, 1, "", ""},
        {"NaN radius counts as not 0", 10, 20, 1, std::nan(""), 0,
         "ci 1.000000000000 -2.000000000000 nan 10.000000000000 20.000000000000 1.000000 "
         "15.000000\n",
         "ci 1.000000000000 8.000000000000 nan 10.000000000000 20.000000000000 1.000000 "
         "15.000000\n"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(written(c, kReplace), c.replaceMode);
        EXPECT_EQ(written(c, kOffset), c.offsetMode);
    }
}

// The sign survives only if replace mode leaves y alone, since -0.0 + 0 is +0.0 and would print
// without the minus.
TEST(Writer, ReplaceModeKeepsANegativeZeroY) {
    const EntryCase c{"", 0, 720, 1, 3, 0, "", ""};
    ArcTable table;
    setEntry(table, c);
    table.entry[0].y = -0.0;
    EXPECT_EQ(written(table, kReplace), "ci 1.000000000000 -0.000000000000 3.000000000000\n");
}

// Hidden entries are reported in both modes, always with the unshifted y. For a visible entry
// replace mode adds no trace line at level 1 or 2, while offset mode puts two lines ahead of the
// record, the second with the shifted y of 8 and the stored end of 720.
TEST(Writer, TraceLinesAtLevelOne) {
    const EntryCase hidden{"", 0, 720, 1, 3, 1, "", ""};
    EXPECT_EQ(written(hidden, kReplace, 1),
              "# xx ci 1.000000000000 -2.000000000000 3.000000000000 0.000000000000 "
              "720.000000000000 1.000000 15.000000\n");
    EXPECT_EQ(written(hidden, kOffset, 1),
              "# xx ci 1.000000000000 -2.000000000000 3.000000000000 0.000000000000 "
              "720.000000000000 1.000000 15.000000\n");
    const EntryCase closed{"", 0, 720, 1, 3, 0, "", ""};
    EXPECT_EQ(written(closed, kOffset, 1),
              "#  CI_ENV_OUT  i(0)  iCA(1)\n"
              "# ci 1.000000000000 8.000000000000 3.000000000000 0.000000000000 "
              "720.000000000000 1.000000 15.000000\n"
              "ci 1.000000000000 8.000000000000 3.000000000000\n");
    EXPECT_EQ(written(closed, kReplace, 1), "ci 1.000000000000 -2.000000000000 3.000000000000\n");
    EXPECT_EQ(written(closed, kReplace, 2), "ci 1.000000000000 -2.000000000000 3.000000000000\n");
}

// The four values differ from one another, so a header taken from the wrong pair, or colour and
// line type swapped, is noticed. With an empty table the writer still writes both headers and
// nothing more.
TEST(Writer, HeadersComeFromTheFirstCircleOrAreTheFirstSeen) {
    for (bool fromFirstCircle : {true, false}) {
        StringSink work, out;
        Trace trace(0, {work, out});
        Settings settings;
        settings.headersFromFirstCircle = fromFirstCircle;
        Attributes attributes;
        attributes.colourAtFirstCircle = 4;
        attributes.lineTypeAtFirstCircle = 6;
        attributes.firstSeen.colour = 2;
        attributes.firstSeen.lineType = 3;
        writeVisibleArcs(ArcTable(), settings, attributes, work, trace);
        EXPECT_EQ(work.text, fromFirstCircle ? "lc4 \nlt6 \n" : "lc2 \nlt3 \n");
    }
}

// Only firstSeen is filled, so the expected text shows that the epilogue draws on those values and
// not on the last ones. Text style 0 selects the cn0 form with width, height, spacing and colour.
TEST(Epilogue, WritesStyleAndAttributes) {
    StringSink work;
    Attributes a;
    a.firstSeen.textWidth = 2.5;
    a.firstSeen.textHeight = 3;
    // With two decimals 0.125 is an exact tie and prints as 0.12, not 0.13.
    a.firstSeen.textSpacing = 0.125;
    a.firstSeen.textColour = 7;
    a.firstSeen.textStyle = 0;
    // 31 is printed as 1f, so the group may take more than one hexadecimal digit.
    a.firstSeen.group = 31;
    a.firstSeen.layer = 0;
    a.firstSeen.lineType = 2;
    a.firstSeen.colour = -3;
    writeAttributeEpilogue(a, work);
    EXPECT_EQ(work.text, "cn0 2.50 3.00 0.12 7\nlg1f\nly0\nlt2\nlc-3\n");
}

}  // namespace
}  // namespace discveil
