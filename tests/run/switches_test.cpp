// The command-line switches.
#include "run/switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace discveil {
namespace {

struct SwitchResult {
    Settings settings;
    std::string out;
    std::string err;
};

SwitchResult apply(const std::vector<const char*>& arguments) {
    SwitchResult r;
    StringSink out, err;
    for (const char* argument : arguments) opt(r.settings, argument, out, err);
    r.out = out.text;
    r.err = err.text;
    return r;
}

struct ModeCase {
    const char* argument;
    int isHD;
};

TEST(Switches, HSelectsReplaceModeOnlyForTwoModuloFour) {
    const ModeCase cases[] = {{"-h2", 1}, {"-h6", 1}, {"-h10", 1}, {"-h0", 0},
                              {"-h1", 0}, {"-h3", 0}, {"-h5", 0},  {"-h-2", 0},
                              {"-h", 1},  {"/H2", 1}, {"-hx", 0},  {"-h-6", 0}};
    for (const ModeCase& c : cases)
        EXPECT_EQ(apply({c.argument}).settings.isHD, c.isHD) << c.argument;
    EXPECT_EQ(apply({"-h0", "-h"}).settings.isHD, 0) << "h alone keeps the mode";
}

TEST(Switches, ASetsTheOffset) {
    const struct {
        const char* argument;
        double Amp;
    } cases[] = {{"-A5", 5}, {"-a5", 5}, {"-a", 10}, {"-ax", 0}, {"-a-2.5", -2.5}, {"/a1e1", 10}};
    for (const auto& c : cases) EXPECT_EQ(apply({c.argument}).settings.Amp, c.Amp) << c.argument;
}

TEST(Switches, CTakesTheRemainderOfTwo) {
    const struct {
        const char* argument;
        int isMOTO;
    } cases[] = {{"-c1", 1}, {"-c3", 1}, {"-c0", 0}, {"-c2", 0}, {"-c-1", -1}, {"-c", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(apply({c.argument}).settings.isMOTO, c.isMOTO) << c.argument;
}

TEST(Switches, TLooksAtTheFirstCharacterOnly) {
    const struct {
        const char* argument;
        int isTest;
    } cases[] = {{"-t", 0},  {"-t1", 1}, {"-t12", 1}, {"-t2", 2},
                 {"-T3", 3}, {"-t9", 0}, {"-t0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(apply({c.argument}).settings.isTest, c.isTest) << c.argument;
    EXPECT_EQ(apply({"-t2", "-t"}).settings.isTest, 0) << "t alone resets the level";
}

TEST(Switches, AcceptedLettersChangeNothing) {
    for (const char* argument : {"-b1", "-d", "-e9", "-m", "-S2", "-w"}) {
        const SwitchResult r = apply({argument});
        EXPECT_EQ(r.err, "") << argument;
        EXPECT_EQ(r.settings.isHD, 1);
        EXPECT_EQ(r.settings.Amp, 10);
        EXPECT_EQ(r.settings.isMOTO, 0);
        EXPECT_EQ(r.settings.isTest, 0);
    }
}

TEST(Switches, OtherLettersAreReportedAndIgnored) {
    for (const char* argument : {"-x", "-f1", "-z", "-1", "-", "/", "-?"}) {
        const SwitchResult r = apply({argument});
        EXPECT_EQ(r.err, "\n illegal Option.\n") << argument;
        EXPECT_EQ(r.settings.isHD, 1);
        EXPECT_EQ(r.settings.isTest, 0);
    }
}

TEST(Switches, LevelThreeEchoesEverySwitchAfterIt) {
    const char* echo =
        "# --- command line option ---------------\n"
        "# --- wLC1=(1)/(1--9)  wLC2=(1)/(1--9)  wCN=(2)/(0--9)\n";
    EXPECT_EQ(apply({"-h2", "-t3"}).out, echo);
    EXPECT_EQ(apply({"-t3", "-x"}).out, std::string(echo) + echo);
    EXPECT_EQ(apply({"-t3", "-x"}).err, "\n illegal Option.\n");
    EXPECT_EQ(apply({"-t3", "-t1", "-h2"}).out, echo);
}

}  // namespace
}  // namespace discveil
