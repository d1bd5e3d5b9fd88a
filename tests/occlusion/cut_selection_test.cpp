// Cut selection: from the search's candidates to the visible interval.
#include "occlusion/cut_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "occlusion/angles.h"

namespace discveil {
namespace {

// Hands made-up crossing candidates to selectCut and checks which interval of the stored circle
// stays visible. candidates() builds the search's result from degrees, place() fills entries 0 and
// 1 of the arc table, and cut() runs the selection on them and notes how many pieces were
// appended. The outcome is read from entry 0 or, where the order of the steps matters, from the
// trace text. The table and both text sinks last for one whole test, so a loop over cases has to
// call place() again and clear the sinks before it compares their text.
constexpr double kValid = 1e-7;
// Twice kValid but still under the 1e-5 limit in candidates(), so such an entry counts as valid
// yet loses the lead to one with kValid.
constexpr double kValid2 = 2e-7;
constexpr double kInvalid = 0.5;

double rad(double degrees) { return degrees * kPi / 180; }

// One candidate entry in degrees.
struct Entry {
    // Both angles leave out the tilt of their curve: on a stored curve tilted by 90, a stored
    // angle of 30 means the direction 120.
    double current;
    double stored;
    // A distance, not an angle, so it is passed on without conversion; the smallest one decides
    // the lead.
    double len;
};

// Crossings takes its angles in radians, while the arc table and the trace show degrees.
Crossings candidates(Entry e1, Entry e2, Entry e3) {
    Crossings c;
    const Entry entries[3] = {e1, e2, e3};
    for (int k = 0; k < 3; ++k) {
        c.entry[k] = {rad(entries[k].current), rad(entries[k].stored), entries[k].len};
        if (entries[k].len < 1e-5) ++c.validCount;
    }
    // Separate from the count: with only entries 2 and 3 valid, validCount is 2 and this is false.
    c.firstValid = e1.len < 1e-5;
    return c;
}

// Current circle in entry 1 of the pass, stored closed entry 0.
class CutFixture : public ::testing::Test {
  protected:
    void place(double storedX, double storedY, double currentX, double currentY, double currentTilt,
               double storedTilt) {
        // The count covers the stored curve alone; the current one sits just past it, in entry 1.
        table.count = 1;
        table.put(0, Curve{storedX, storedY, 8, 1, storedTilt, kClosedStart, kClosedEnd});
        table.put(1, Curve{currentX, currentY, 10, 1, currentTilt, kClosedStart, kClosedEnd});
    }
    bool cut(const Crossings& c, int traceLevel = 0) {
        Trace trace(traceLevel, {work, out});
        CurvePass pass(table, trace);
        const bool made = selectCut(pass, c, 0);
        // Has to be read before the pass goes out of scope at the end of this call.
        appended = pass.appended();
        return made;
    }
    ArcTable table;
    int appended = 0;
    StringSink work;
    StringSink out;
};

// The expected interval has its start below its end and may begin below 0: the arc from 240
// through 360 to 120 is written as -120 to 120.
struct OrientationCase {
    const char* why;
    double storedX, storedY, currentX, currentY, currentTilt, storedTilt;
    Entry e1, e2;
    double start, end;  // the stored entry afterwards
};

// The hidden-side rule on its own, clause by clause. The directions are
// those cut selection forms: towards the stored centre is the opposite of
// towards the current one, each within 0 to 360.
TEST(HiddenSide, ExchangesAStoredArcThatFacesTheCurrentCurve) {
    // Clause 1 counts the arc's ends as inside. Clause 3 wants the opposite direction strictly
    // below the lower end: 240 against 390 exchanges, 240 against 240 does not.
    struct Case {
        const char* why;
        double from, to;  // the arc's ends plus the stored tilt, from <= to
        double towardsCurrent, towardsStored;
        bool hidden;
    } const cases[] = {
        // 1: the direction towards the current centre falls into the arc.
        {"towards the current centre inside the arc", 120, 240, 180, 360, true},
        {"... at its lower end", 180, 240, 180, 360, true},
        {"... at its upper end", 120, 180, 180, 360, true},
        {"the arc faces away from the current centre", 330, 390, 180, 360, false},
        {"the arc beside both directions", 200, 250, 90, 270, false},
        // 2: both ends are the opposite direction, and only then.
        {"both ends the direction away", 200, 200, 20, 200, true},
        {"only the lower end the direction away", 200, 210, 20, 200, false},
        {"only the upper end the direction away", 190, 200, 20, 200, false},
        // 3: the opposite direction below an arc of some length, both ends
        // lifted above 360 by the tilt.
        {"lifted above 360, the direction below it", 390, 440, 60, 240, true},
        {"lifted, but of no length", 390, 390, 60, 240, false},
        {"the direction away equals the lower end", 240, 300, 60, 240, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storedArcIsHidden(c.from, c.to, c.towardsCurrent, c.towardsStored), c.hidden)
            << c.why;
    }
}

TEST_F(CutFixture, OrientsTheCutAwayFromTheCurrentCircle) {
    // Puts the current centre at about (5, 8.66) for the last case. There the stored tilt of 90
    // lifts the ends 300 and 350 to 390 and 440, and the direction 60 plus one turn, 420, lies
    // between them. The arc is therefore exchanged to run from 350 to 660, which one turn down is
    // -10 to 300.
    const double c60 = 10 * std::cos(rad(60));
    const double s60 = 10 * std::sin(rad(60));
    const OrientationCase cases[] = {
        // Stored at (10, 0), current at (0, 0): j21 = 180, j12 = 360.
        {"j21 inside sek2: exchanged",
         10,
         0,
         0,
         0,
         0,
         0,
         {60, 120, kValid},
         {300, 240, kValid2},
         -120,
         120},
        {"tilt of the stored arc",
         10,
         0,
         0,
         0,
         0,
         90,
         {60, 30, kValid},
         {300, 150, kValid2},
         -210,
         30},
        {"tilt of the current circle",
         10,
         0,
         0,
         0,
         90,
         0,
         {300, 120, kValid},
         {60, 240, kValid2},
         -120,
         120},
        // Stored at (0, 0), current 10 away in the direction 60: j21 = 60, j12 = 240.
        {"tilt lifts both bounds above j12",
         0,
         0,
         c60,
         s60,
         0,
         90,
         {0, 300, kValid},
         {100, 350, kValid2},
         -10,
         300},
    };
    for (const OrientationCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Closes the stored arc again; without this each case would cut what the previous one left
        // over.
        place(c.storedX, c.storedY, c.currentX, c.currentY, c.currentTilt, c.storedTilt);
        appended = 0;
        // The third entry is invalid, so the pair is e1 and e2, with e1 leading as the closer one.
        ASSERT_TRUE(cut(candidates(c.e1, c.e2, {0, 0, kInvalid})));
        EXPECT_NEAR(table.entry(0).start, c.start, 1e-9);
        EXPECT_NEAR(table.entry(0).end, c.end, 1e-9);
        // What stays visible of a closed circle is one interval, so entry 0 is narrowed in place
        // and needs no second piece.
        EXPECT_EQ(appended, 0);
    }
}

TEST_F(CutFixture, TraceGroupsShowTheAnglesAtEachStep) {
    place(10, 0, 0, 0, 0, 0);
    cut(candidates({60, 120, kValid}, {300, 240, kValid2}, {0, 0, kInvalid}), 1);
    // Four groups: the angles as picked, after the exchange, the sorting, and the result. The
    // stored arc 120 to 240 contains 180 and is exchanged to 240 and 120; sorting lifts the end to
    // 480, and one turn down gives -120 to 120. The current arc 60 to 300 does not contain 360 and
    // stays as it is.
    EXPECT_EQ(work.text,
              "# in sek1[0]=60.0 JK(0.0) sek1[1]=300.0   j12(360.0)\n"
              "# ar sek2[0]=120.0 JK(0.0) sek2[1]=240.0   j21(180.0)\n"
              "# in sek1[0]=60.0 JK(0.0) sek1[1]=300.0   j12(360.0)\n"
              "# ar sek2[0]=240.0 JK(0.0) sek2[1]=120.0   j21(180.0)\n"
              "# KSORT()  sta_0(0.00) end_0(720.00) start(240.00) end(480.00)\n"
              "#      st1(240.00)en1(480.00)  st2(240.00)en2(720.00)  st3(0.00)en3(480.00)\n"
              "# in sek1[0]=60.0 JK(0.0) sek1[1]=300.0   j12(360.0)\n"
              "# ar sek2[0]=-120.0 JK(0.0) sek2[1]=120.0   j21(180.0)\n"
              "# f0(0) aaa(0) SK0[iCA+f0](0.0) EK0[iCA+f0](720.0)\n");
    // This sink gets the stored arc's lines and the first sorting line, but neither the sek1 lines
    // nor the three intervals compared.
    EXPECT_EQ(out.text,
              "# ar sek2[0]=120.0 JK(0.0) sek2[1]=240.0   j21(180.0)\n"
              "# ar sek2[0]=240.0 JK(0.0) sek2[1]=120.0   j21(180.0)\n"
              "# KSORT()  sta_0(0.00) end_0(720.00) start(240.00) end(480.00)\n"
              "# ar sek2[0]=-120.0 JK(0.0) sek2[1]=120.0   j21(180.0)   aaa(0)\n");
}

TEST_F(CutFixture, TiltedCurrentCircleIsExchangedInTheTrace) {
    // With the current circle tilted by 90, its ends 60 and 300 point to 150 and 390, a range that
    // contains 360; untilted they do not, and sek1 is left alone.
    place(10, 0, 0, 0, 90, 0);
    cut(candidates({300, 120, kValid}, {60, 240, kValid2}, {0, 0, kInvalid}), 1);
    // Group 3 shows sek1 after the exchange and one turn down: (-60, 60).
    EXPECT_NE(work.text.find("# in sek1[0]=-60.0 JK(90.0) sek1[1]=60.0   j12(360.0)\n"),
              std::string::npos)
        << work.text;
}

struct NoCutCase {
    const char* why;
    Entry e1, e2, e3;
};

// A valid count of three is not enough: angles 0.0001 or 0.0002 degrees apart are taken for the
// same crossing, which leaves the lead without a partner.
TEST_F(CutFixture, MakesNoCutWithoutTwoDistinctCrossings) {
    const NoCutCase cases[] = {
        {"only entry 1 valid", {60, 120, kValid}, {300, 240, kInvalid}, {10, 10, kInvalid}},
        {"one crossing found three times",
         {60, 120, kValid},
         {60.0001, 120.0001, kValid},
         {60.0002, 120.0002, kValid2}},
        {"nothing valid", {60, 120, kInvalid}, {300, 240, kInvalid}, {10, 10, kInvalid}},
    };
    for (const NoCutCase& c : cases) {
        SCOPED_TRACE(c.why);
        place(10, 0, 0, 0, 0, 0);
        work.text.clear();
        out.text.clear();
        EXPECT_FALSE(cut(candidates(c.e1, c.e2, c.e3), 1));
        // Compared exactly, because a refused cut must not write to the entry at all.
        EXPECT_EQ(table.entry(0).start, 0);
        EXPECT_EQ(table.entry(0).end, 720);
        EXPECT_EQ(work.text, "") << "no trace line without a cut";
        EXPECT_EQ(out.text, "");
    }
}

struct LeadCase {
    const char* why;
    Entry e1, e2, e3;
    // The first trace group shows sek2 = (lead, partner) on the stored arc.
    const char* firstStoredLine;
};

// The order of the pair shows only in the first trace group, before any exchange, so the text is
// compared and not the resulting interval.
TEST_F(CutFixture, LeadIsTheClosestEntryAndPartnerTheFirstDistinctOne) {
    const LeadCase cases[] = {
        {"equal distances: entry 1 leads",
         {60, 120, kValid},
         {300, 240, kValid},
         {0, 0, kInvalid},
         "# ar sek2[0]=120.0 JK(0.0) sek2[1]=240.0   j21(180.0)\n"},
        {"entry 2 at entry 1's crossing: partner is entry 3",
         {60, 120, kValid},
         {60.0001, 120.0001, kValid2},
         {300, 250, kValid2},
         "# ar sek2[0]=120.0 JK(0.0) sek2[1]=250.0   j21(180.0)\n"},
        {"entry 3 closest: lead 3, partner 1",
         {60, 120, kValid2},
         {300, 240, kValid2},
         {301, 230, kValid},
         "# ar sek2[0]=230.0 JK(0.0) sek2[1]=120.0   j21(180.0)\n"},
        {"entry 2 closest: lead 2, partner 1",
         {60, 120, kValid2},
         {300, 240, kValid},
         {0, 0, kInvalid},
         "# ar sek2[0]=240.0 JK(0.0) sek2[1]=120.0   j21(180.0)\n"},
    };
    for (const LeadCase& c : cases) {
        SCOPED_TRACE(c.why);
        place(10, 0, 0, 0, 0, 0);
        work.text.clear();
        out.text.clear();
        ASSERT_TRUE(cut(candidates(c.e1, c.e2, c.e3), 1));
        // Adding 1 keeps the newline. Without any trace line, npos + 1 wraps round to 0 and the
        // empty text fails the comparison.
        EXPECT_EQ(out.text.substr(0, out.text.find('\n') + 1), c.firstStoredLine);
    }
}

}  // namespace
}  // namespace discveil
