// The writer's records for each kind of entry, and the epilogue.
#include "pass/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace discveil {
namespace {

// One entry to load into a table and the text expected for it in each mode. The initialisers below
// read start, end, flatness, radius, hidden: 10, 20, 1, 0 is an arc from 10 to 20 with flatness 1
// and radius 0.
struct EntryCase {
    const char* why;
    // sk and ek are the start and end angles, where 0 to 720 stands for a closed curve; hp is the
    // flatness, the second last number of a long record.
    double sk, ek, hp;
    // The radius. An arc with 0 here counts as removed.
    double cr;
    bool hidden;
    // An empty string means that the entry leaves no text at all in this mode.
    std::string replaceMode;
    std::string offsetMode;  // Amp 10
};

// Every case shares the centre (1, -2) and the tilt 15, so the offset of 10 turns y into 8, and
// the tilt shows up just in the long form of a record.
void setEntry(ArcTable& t, const EntryCase& c) {
    t.count = 1;
    t.put(0, Curve{1, -2, c.cr, c.hp, 15, c.sk, c.ek});
    t.hidden[0] = c.hidden;
}

// What the writer writes for one entry, after its headers.
std::string written(const ArcTable& table, OutputMode mode, int traceLevel = 0) {
    StringSink work, out;
    // The trace gets the work sink too, so trace lines land between the records in the text that
    // is returned, in the order they were written.
    Trace trace(traceLevel, {work, out});
    Settings settings;
    settings.mode = mode;
    settings.traceLevel = traceLevel;
    writeVisibleArcs(table, settings, Attributes(), work, trace);
    // Default attributes give the two headers named here, and they are cut off by length, not by
    // content. A default of another width would shift the cut and break every comparison that uses
    // this helper.
    return work.text.substr(std::string("lc20 \nlt20 \n").size());
}

// Builds a fresh table for each call, so no case sees what an earlier one left behind.
std::string written(const EntryCase& c, OutputMode mode, int traceLevel = 0) {
    ArcTable table;
    setEntry(table, c);
    return written(table, mode, traceLevel);
}

constexpr OutputMode kReplace = OutputMode::Replace;
constexpr OutputMode kOffset = OutputMode::Offset;

TEST(Writer, WritesEachKindOfEntryInBothModes) {
    // The near-equal cases pin down that the ends are compared as they read back after printing to
    // 12 decimals. Ends -1e-15 and 1e-15 print as -0.000000000000 and 0.000000000000, which differ
    // as text but not as numbers, so neither the raw doubles nor the strings alone decide it. The
    // flatness test is exact instead: 1 + 1e-15 prints as 1.000000 yet still gets the long form.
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
        // Names the case in a failure message; the EXPECT checks let the remaining cases run after
        // a failure.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(written(c, kReplace), c.replaceMode);
        EXPECT_EQ(written(c, kOffset), c.offsetMode);
    }
}

// Replace mode has to print y untouched: even adding an offset of 0 would lose the sign, since
// -0.0 + 0.0 is +0.0.
TEST(Writer, ReplaceModeKeepsANegativeZeroY) {
    const EntryCase c{"", 0, 720, 1, 3, 0, "", ""};
    ArcTable table;
    setEntry(table, c);
    table.edit(0, [&](Curve& c) { c.y = -0.0; });
    EXPECT_EQ(written(table, kReplace), "ci 1.000000000000 -0.000000000000 3.000000000000\n");
}

// A hidden entry is traced with its stored y of -2 in both modes, without a heading line. A
// written closed entry in offset mode gets a heading with its index and the entry count, then a
// full trace record whose y is already moved to 8, then the real record in its short form.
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
    // In replace mode a written entry adds no trace line, not even at level 2, although a hidden
    // one does at level 1.
    EXPECT_EQ(written(closed, kReplace, 1), "ci 1.000000000000 -2.000000000000 3.000000000000\n");
    EXPECT_EQ(written(closed, kReplace, 2), "ci 1.000000000000 -2.000000000000 3.000000000000\n");
}

// The table is empty, so this also shows that the headers do not depend on any entry. All four
// values differ, so a mix-up of source or of colour and line type would show.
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

// A table of six entries over four attribute sets, for the whole-drawing
// mode. The host holds group 5 and layer 7 (the last records read) and the
// headers' line type 3 and colour 2.
struct AttributeTable {
    ArcTable table;
    Attributes attributes;

    AttributeTable() {
        using A = CurveAttributes;
        // Mask for a set in which all four values are present. A value whose bit is missing is
        // unset, and the 0 in its place must not be written.
        const unsigned all = A::kGroup | A::kLayer | A::kLineType | A::kColour;
        attributes.firstSeen.colour = 2;
        attributes.firstSeen.lineType = 3;
        // Line type and colour are 9 here, unlike the headers' 3 and 2, because the headers come
        // after the records read. A writer that took these two as held would put needless lines
        // before entry 0.
        attributes.inForce = {5, 7, 9, 9, all};
        attributes.ofCurves = {
            {5, 7, 3, 2, all},         // 0: what the host holds
            {0, 0, 0, 4, A::kColour},  // 1: colour 4, the rest unset
            {6, 0, 0, 0, A::kGroup},   // 2: group 6
            {5, 8, 3, 2, all},         // 3: layer 8
        };
        add(Curve{0, 0, 1, 1, 0, 0, 720}, 0);
        add(Curve{10, 0, 1, 1, 0, 0, 720}, 1);
        add(Curve{30, 0, 0, 1, 0, -90, 90}, 2);  // removed
        // Entries 2 and 3 both use set 2, the one set with group 6. If an unwritten entry changed
        // the attributes, lg6 would appear in the output.
        add(Curve{40, 0, 1, 1, 0, 0, 720}, 2, true);
        add(Curve{20, 0, 2, 1, 0, -90, 90}, 3);  // a piece of the curve below
        add(Curve{20, 0, 2, 1, 0, 100, 120}, 1);
    }
    // Appends at index count, which goes up last so that the curve and its hidden flag land in the
    // same slot. The set number is an index into attributes.ofCurves.
    void add(Curve c, int set, bool hidden = false) {
        c.attributeSet = set;
        table.put(table.count, c);
        table.hidden[table.count] = hidden;
        ++table.count;
    }
    // Unlike the free functions of this name, this keeps the headers in the result, since they
    // decide which colour and line type are held at the start.
    std::string written(bool wholeDrawing, OutputMode mode, int traceLevel = 0) const {
        StringSink work, out;
        Trace trace(traceLevel, {work, out});
        Settings settings;
        settings.wholeDrawing = wholeDrawing;
        settings.mode = mode;
        settings.traceLevel = traceLevel;
        writeVisibleArcs(table, settings, attributes, work, trace);
        return work.text;
    }
};

// The held values start as group 5, layer 7, line type 3, colour 2. Entry 0 matches them, entry 1
// needs lc4, and entry 4 needs ly8 and lc2 but no lg5, as group 5 still holds. Entry 5 sets a
// colour alone, so layer 8 stays in force without a line.
TEST(Writer, WholeDrawingWritesOnlyTheAttributesThatDifferFromThoseHeld) {
    const AttributeTable t;
    EXPECT_EQ(t.written(true, kReplace),
              "lc2 \nlt3 \n"
              "ci 0.000000000000 0.000000000000 1.000000000000\n"
              "lc4\n"
              "ci 10.000000000000 0.000000000000 1.000000000000\n"
              "ly8\nlc2\n"
              "ci 20.000000000000 0.000000000000 2.000000000000 -90.000000000000 "
              "90.000000000000 1.000000 0.000000\n"
              "lc4\n"
              "ci 20.000000000000 0.000000000000 2.000000000000 100.000000000000 "
              "120.000000000000 1.000000 0.000000\n");
    EXPECT_EQ(t.written(false, kReplace),
              "lc2 \nlt3 \n"
              "ci 0.000000000000 0.000000000000 1.000000000000\n"
              "ci 10.000000000000 0.000000000000 1.000000000000\n"
              "ci 20.000000000000 0.000000000000 2.000000000000 -90.000000000000 "
              "90.000000000000 1.000000 0.000000\n"
              "ci 20.000000000000 0.000000000000 2.000000000000 100.000000000000 "
              "120.000000000000 1.000000 0.000000\n")
        << "the default mode writes no attribute line";
}

// Offset mode echoes no attribute records, so group 5 and layer 7 must be set before entry 0,
// while line type and colour are already held from the headers. From entry 1 on the attribute
// lines are the same as in replace mode.
TEST(Writer, WholeDrawingInOffsetModeHoldsNoGroupOrLayer) {
    const AttributeTable t;
    EXPECT_EQ(t.written(true, kOffset),
              "lc2 \nlt3 \n"
              "lg5\nly7\n"
              "ci 0.000000000000 10.000000000000 1.000000000000\n"
              "lc4\n"
              "ci 10.000000000000 10.000000000000 1.000000000000\n"
              "ly8\nlc2\n"
              "ci 20.000000000000 10.000000000000 2.000000000000 -90.000000000000 "
              "90.000000000000 1.000000 0.000000\n"
              "lc4\n"
              "ci 20.000000000000 10.000000000000 2.000000000000 100.000000000000 "
              "120.000000000000 1.000000 0.000000\n");
}

TEST(Writer, WholeDrawingPutsAttributeLinesAfterTraceLinesRightBeforeTheRecord) {
    const AttributeTable t;
    const std::string text = t.written(true, kOffset, 1);
    // Entry 2, the removed arc, still gets its heading but nothing after it; entry 3 is hidden and
    // gets just its xx line. Entry 4 is an arc, so no full trace record stands between its heading
    // and its attribute lines.
    const std::string expectedStart =
        "lc2 \nlt3 \n"
        "#  CI_ENV_OUT  i(0)  iCA(6)\n"
        "# ci 0.000000000000 10.000000000000 1.000000000000 0.000000000000 720.000000000000 "
        "1.000000 0.000000\n"
        "lg5\nly7\n"
        "ci 0.000000000000 10.000000000000 1.000000000000\n"
        "#  CI_ENV_OUT  i(1)  iCA(6)\n"
        "# ci 10.000000000000 10.000000000000 1.000000000000 0.000000000000 720.000000000000 "
        "1.000000 0.000000\n"
        "lc4\n"
        "ci 10.000000000000 10.000000000000 1.000000000000\n"
        "#  CI_ENV_OUT  i(2)  iCA(6)\n"
        "# xx ci 40.000000000000 0.000000000000 1.000000000000 0.000000000000 720.000000000000 "
        "1.000000 0.000000\n"
        "#  CI_ENV_OUT  i(4)  iCA(6)\n"
        "ly8\nlc2\n";
    // Compares the start alone, up to the attribute lines of entry 4. If the output is too short,
    // substr returns what there is and the comparison fails.
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart)
        << "a removed or hidden entry writes no attribute line";
}

TEST(Writer, WholeDrawingWithTheFirstCircleHeaders) {
    AttributeTable t;
    t.attributes.colourAtFirstCircle = 4;
    // Line type 3 equals the one in set 0, so colour is the sole difference that entry 0 has to
    // correct.
    t.attributes.lineTypeAtFirstCircle = 3;
    StringSink work, out;
    Trace trace(0, {work, out});
    Settings settings;
    settings.wholeDrawing = true;
    settings.headersFromFirstCircle = true;
    writeVisibleArcs(t.table, settings, t.attributes, work, trace);
    // Colour 4 is held from the headers on: entry 0 needs lc2, entry 1 lc4.
    const std::string expectedStart =
        "lc4 \nlt3 \nlc2\n"
        "ci 0.000000000000 0.000000000000 1.000000000000\n"
        "lc4\n"
        "ci 10.000000000000 ";
    EXPECT_EQ(work.text.substr(0, expectedStart.size()), expectedStart);
}

// Group 31 comes out in hexadecimal as 1f, and colour -3 keeps its sign in decimal. Style 0 and
// layer 0 are real values and are written. The spacing 0.125 is exact in binary and so a tie at
// two decimals; the expected 0.12 is that tie rounded to even. These lines end without the blank
// that marks the headers.
TEST(Epilogue, WritesStyleAndAttributes) {
    StringSink work;
    Attributes a;
    a.firstSeen.textWidth = 2.5;
    a.firstSeen.textHeight = 3;
    a.firstSeen.textSpacing = 0.125;
    a.firstSeen.textColour = 7;
    a.firstSeen.textStyle = 0;
    a.firstSeen.group = 31;
    a.firstSeen.layer = 0;
    a.firstSeen.lineType = 2;
    a.firstSeen.colour = -3;
    writeAttributeEpilogue(a, work);
    EXPECT_EQ(work.text, "cn0 2.50 3.00 0.12 7\nlg1f\nly0\nlt2\nlc-3\n");
}

}  // namespace
}  // namespace discveil
