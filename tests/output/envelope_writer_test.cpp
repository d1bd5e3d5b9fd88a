// The writer's records for each kind of entry, and the epilogue.
#include "output/envelope_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace discveil {
namespace {

// sk and ek are the start and end angles in degrees, hp is the flatness and cr the radius. The two
// strings hold the exact text expected with isHD 1 and with isHD 0; an empty one means that the
// entry must leave no output.
struct EntryCase {
    const char* why;
    double sk, ek, hp;
    double cr;
    int hidden;
    std::string replaceMode;
    std::string offsetMode;  // Amp 10
};

// Entry 0 alone is filled, and iCA is 1 to match. The fixed y of -2 tells the modes apart, since
// offset mode prints -2 + 10 = 8. The fixed tilt of 15 shows up only where the seven-value form is
// written.
void setEntry(ArcTable& t, const EntryCase& c) {
    t.iCA = 1;
    t.CX0[0] = 1;
    t.CY0[0] = -2;
    t.CR0[0] = c.cr;
    t.SK0[0] = c.sk;
    t.EK0[0] = c.ek;
    t.HP0[0] = c.hp;
    t.JK0[0] = 15;
    t.iCDEL[0] = c.hidden;
}

// Trace lines go to the same sink as the records, so with isTest above 0 they are part of the
// returned text, in the order written.
std::string written(const EntryCase& c, int isHD, int isTest = 0) {
    StringSink work, out;
    discveil::Run run{work, out};
    run.settings.isHD = isHD;
    run.settings.isTest = isTest;
    setEntry(run.table, c);
    CIE_ENV_OUT(run);
    // The cut is by length alone: the headers take 12 characters while colour and line type are
    // both 20, and their text is not checked here. substr throws if the output is shorter than
    // that.
    return work.text.substr(std::string("lc20 \nlt20 \n").size());
}

TEST(EnvelopeWriter, WritesEachKindOfEntryInBothModes) {
    // Arcs are skipped when their ends agree as printed, not as doubles. 53.13010235415598 and
    // 53.130102354156 both print as 53.130102354156, so nothing is written, while 10 and
    // 10.000000000001 still differ in the twelfth decimal. Flatness is compared before printing: 1
    // + 1e-15 prints as 1.000000 yet still gets the seven-value form. Radius 0 drops an arc but
    // not the full turn from 0 to 720.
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
        EXPECT_EQ(written(c, 1), c.replaceMode);
        EXPECT_EQ(written(c, 0), c.offsetMode);
    }
}

// Adding an offset of 0 would turn -0.0 into +0.0 and lose the sign, so replace mode has to print
// y without any addition.
TEST(EnvelopeWriter, ReplaceModeKeepsANegativeZeroY) {
    const EntryCase c{"", 0, 720, 1, 3, 0, "", ""};
    StringSink work, out;
    discveil::Run run{work, out};
    setEntry(run.table, c);
    // This has to follow setEntry, which stores -2 in the same place.
    run.table.CY0[0] = -0.0;
    CIE_ENV_OUT(run);
    EXPECT_NE(work.text.find("ci 1.000000000000 -0.000000000000 3.000000000000\n"),
              std::string::npos);
}

// A hidden entry is traced in both modes with its stored y of -2, even where a visible one would
// be shifted to 8. A visible entry is traced in offset mode only, and there the trace shows the
// stored end of 720 that the short record leaves out.
TEST(EnvelopeWriter, TraceLinesAtLevelOne) {
    const EntryCase hidden{"", 0, 720, 1, 3, 1, "", ""};
    EXPECT_EQ(written(hidden, 1, 1),
              "# xx ci 1.000000000000 -2.000000000000 3.000000000000 0.000000000000 "
              "720.000000000000 1.000000 15.000000\n");
    EXPECT_EQ(written(hidden, 0, 1),
              "# xx ci 1.000000000000 -2.000000000000 3.000000000000 0.000000000000 "
              "720.000000000000 1.000000 15.000000\n");
    const EntryCase closed{"", 0, 720, 1, 3, 0, "", ""};
    EXPECT_EQ(written(closed, 0, 1),
              "#  CI_ENV_OUT  i(0)  iCA(1)\n"
              "# ci 1.000000000000 8.000000000000 3.000000000000 0.000000000000 "
              "720.000000000000 1.000000 15.000000\n"
              "ci 1.000000000000 8.000000000000 3.000000000000\n");
    EXPECT_EQ(written(closed, 1, 1), "ci 1.000000000000 -2.000000000000 3.000000000000\n");
    EXPECT_EQ(written(closed, 1, 2), "ci 1.000000000000 -2.000000000000 3.000000000000\n");
}

// Any isMOTO other than 1 falls back to the COLORi and TYPEi pair, which the -1 case pins down.
// The table holds no entries, so the output is exactly the two headers.
TEST(EnvelopeWriter, HeadersComeFromTheFirstCircleOnlyWithMotoOne) {
    const struct {
        int isMOTO;
        const char* headers;
    } cases[] = {{1, "lc4 \nlt6 \n"}, {0, "lc2 \nlt3 \n"}, {-1, "lc2 \nlt3 \n"}};
    for (const auto& c : cases) {
        StringSink work, out;
        discveil::Run run{work, out};
        run.settings.isMOTO = c.isMOTO;
        run.attributes.COLORw = 4;
        run.attributes.TYPEw = 6;
        run.attributes.COLORi = 2;
        run.attributes.TYPEi = 3;
        CIE_ENV_OUT(run);
        EXPECT_EQ(work.text, c.headers) << c.isMOTO;
    }
}

TEST(Epilogue, WritesStyleAndAttributes) {
    StringSink work, out;
    discveil::Run run{work, out};
    Attributes& a = run.attributes;
    a.MOJIWi = 2.5;
    a.MOJIHi = 3;
    // 0.125 lies exactly between two printable values and comes out as 0.12, rounded to the even
    // digit.
    a.MOJIDi = 0.125;
    a.MOJICi = 7;
    a.MOJISi = 0;
    // Group and layer are printed in hexadecimal, so 31 becomes 1f, while the colour below stays a
    // signed decimal.
    a.GROUPi = 31;
    a.LAYERi = 0;
    a.TYPEi = 2;
    a.COLORi = -3;
    IniZokusei(run);
    EXPECT_EQ(work.text, "cn0 2.50 3.00 0.12 7\nlg1f\nly0\nlt2\nlc-3\n");
}

}  // namespace
}  // namespace discveil
