// The command-line switches.
#include "run/switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace discveil {
namespace {

// What a test looks at after some switches: the settings they left, and the text written to each
// of the two sinks.
struct SwitchResult {
    Settings settings;
    std::string out;
    std::string err;
};

// Every argument is applied to the same settings, which start out default-constructed, so a later
// switch works on what the earlier ones left. The two sinks are shared as well: their text adds up
// over all arguments. No program name goes in front, unlike in readAll.
SwitchResult apply(const std::vector<const char*>& arguments) {
    SwitchResult r;
    StringSink out, err;
    for (const char* argument : arguments) applySwitch(r.settings, argument, out, err);
    r.out = out.text;
    r.err = err.text;
    return r;
}

struct ModeCase {
    const char* argument;
    OutputMode mode;
};

constexpr OutputMode kReplace = OutputMode::Replace;
constexpr OutputMode kOffset = OutputMode::Offset;

// The number counts by its remainder: 10 % 4 is 2, so -h10 gives Replace. In C++ the remainder
// takes the sign of the dividend, -6 % 4 is -2, which agrees with Offset for -h-2 and -h-6.
TEST(Switches, HSelectsReplaceModeOnlyForTwoModuloFour) {
    const ModeCase cases[] = {{"-h2", kReplace}, {"-h6", kReplace}, {"-h10", kReplace},
                              {"-h0", kOffset},  {"-h1", kOffset},  {"-h3", kOffset},
                              {"-h5", kOffset},  {"-h-2", kOffset}, {"-h", kReplace},
                              {"/H2", kReplace}, {"-hx", kOffset},  {"-h-6", kOffset}};
    for (const ModeCase& c : cases)
        EXPECT_EQ(apply({c.argument}).settings.mode, c.mode) << c.argument;
    // Starts with -h0 because Replace is also the default: a lone -h could not show whether the
    // mode was kept or set.
    EXPECT_EQ(apply({"-h0", "-h"}).settings.mode, kOffset) << "h alone keeps the mode";
}

TEST(Switches, ASetsTheOffset) {
    // Text that is no number gives 0, while no text at all leaves the default 10. The exponent
    // form is read too: 1e1 is 10. Exact comparison works because 2.5 and the whole numbers have
    // exact binary values.
    const struct {
        const char* argument;
        double yOffset;
    } cases[] = {{"-A5", 5}, {"-a5", 5}, {"-a", 10}, {"-ax", 0}, {"-a-2.5", -2.5}, {"/a1e1", 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(apply({c.argument}).settings.yOffset, c.yOffset) << c.argument;
    }
}

// Both conditions are needed: 2 is positive but even, -1 is odd but negative, and neither turns
// the setting on.
TEST(Switches, CTakesTheHeadersFromTheFirstCircleForAPositiveOddNumber) {
    const struct {
        const char* argument;
        bool fromFirstCircle;
    } cases[] = {{"-c1", true},  {"-c3", true},   {"-c0", false},
                 {"-c2", false}, {"-c-1", false}, {"-c", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(apply({c.argument}).settings.headersFromFirstCircle, c.fromFirstCircle)
            << c.argument;
    }
    EXPECT_TRUE(apply({"-c1", "-c"}).settings.headersFromFirstCircle) << "c alone keeps it";
}

// -t12 gives level 1 because the 2 is not looked at. A first character outside 1 to 3 gives level
// 0.
TEST(Switches, TLooksAtTheFirstCharacterOnly) {
    const struct {
        const char* argument;
        int traceLevel;
    } cases[] = {{"-t", 0},  {"-t1", 1}, {"-t12", 1}, {"-t2", 2},
                 {"-T3", 3}, {"-t9", 0}, {"-t0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(apply({c.argument}).settings.traceLevel, c.traceLevel) << c.argument;
    // Differs from h and c, which keep their earlier value when they stand alone.
    EXPECT_EQ(apply({"-t2", "-t"}).settings.traceLevel, 0) << "t alone resets the level";
}

TEST(Switches, AcceptedLettersChangeNothing) {
    for (const char* argument : {"-b1", "-d", "-e9", "-m", "-S2", "-w"}) {
        const SwitchResult r = apply({argument});
        EXPECT_EQ(r.err, "") << argument;
        // These four values are the defaults, since apply starts from fresh settings; a changed
        // default has to be changed here too.
        EXPECT_EQ(r.settings.mode, kReplace);
        EXPECT_EQ(r.settings.yOffset, 10);
        EXPECT_FALSE(r.settings.headersFromFirstCircle);
        EXPECT_EQ(r.settings.traceLevel, 0);
    }
}

TEST(Switches, OtherLettersAreReportedAndIgnored) {
    // Covers a digit and a question mark in the letter's place, and a bare "-" or "/" with no
    // letter at all.
    for (const char* argument : {"-x", "-f1", "-z", "-1", "-", "/", "-?"}) {
        const SwitchResult r = apply({argument});
        EXPECT_EQ(r.err, "\n illegal Option.\n") << argument;
        EXPECT_EQ(r.settings.mode, kReplace);
        EXPECT_EQ(r.settings.traceLevel, 0);
    }
}

TEST(Switches, LevelThreeEchoesEverySwitchAfterIt) {
    const char* echo =
        "# --- command line option ---------------\n"
        "# --- wLC1=(1)/(1--9)  wLC2=(1)/(1--9)  wCN=(2)/(0--9)\n";
    // The level is looked at after a switch has taken effect: -h2 comes too early for an echo, but
    // -t3 already echoes itself.
    EXPECT_EQ(apply({"-h2", "-t3"}).out, echo);
    // An illegal switch is echoed as well, on the output sink, while its message goes to the error
    // sink.
    EXPECT_EQ(apply({"-t3", "-x"}).out, std::string(echo) + echo);
    EXPECT_EQ(apply({"-t3", "-x"}).err, "\n illegal Option.\n");
    // -t1 has lowered the level by the time its own echo would be due, so the one echo is that of
    // -t3.
    EXPECT_EQ(apply({"-t3", "-t1", "-h2"}).out, echo);
}

struct ArgumentsResult {
    Settings settings;
    std::string out;
    std::string err;
};

// Takes the list by value so that it can put a program name in front, where main's argv has it.
// The array has no null pointer after its last entry, so the count alone marks its end.
ArgumentsResult readAll(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "discveil");
    ArgumentsResult r;
    StringSink out, err;
    r.settings = readArguments(static_cast<int>(arguments.size()), arguments.data(), out, err);
    r.out = out.text;
    r.err = err.text;
    return r;
}

// The whole argument must match exactly. Otherwise it is read as a switch, whose letter for --ALL
// and --all2 is the second dash.
TEST(Arguments, AllSelectsTheWholeDrawingAnywhereAndIsNoSwitch) {
    const struct {
        std::vector<const char*> arguments;
        bool wholeDrawing;
        const char* err;
        const char* why;
    } cases[] = {
        {{"--all"}, true, "", "alone: no illegal-option message"},
        {{"-h0", "--all", "-t1"}, true, "", "between switches"},
        {{"-t1", "-h0", "--all"}, true, "", "last"},
        {{"-h0", "-t1"}, false, "", "absent"},
        {{"--ALL"}, false, "\n illegal Option.\n", "letter case counts: the switch '-'"},
        {{"--all2"}, false, "\n illegal Option.\n", "nothing may follow"},
        {{"-all"}, false, "", "the switch a with the value \"ll\""},
        {{"all"}, false, "", "an ordinary argument, ignored"},
    };
    for (const auto& c : cases) {
        const ArgumentsResult r = readAll(c.arguments);
        EXPECT_EQ(r.settings.wholeDrawing, c.wholeDrawing) << c.why;
        EXPECT_EQ(r.err, c.err) << c.why;
    }
}

TEST(Arguments, SwitchesAroundAllKeepTheirOrderAndEffect) {
    const ArgumentsResult r = readAll({"-h0", "--all", "-a2.5", "-h2", "-c1"});
    EXPECT_TRUE(r.settings.wholeDrawing);
    EXPECT_EQ(r.settings.mode, kReplace) << "the later h2 overrides h0";
    EXPECT_EQ(r.settings.yOffset, 2.5);
    EXPECT_TRUE(r.settings.headersFromFirstCircle);
}

TEST(Arguments, AllIsNotEchoedAsASwitchAtLevelThree) {
    const char* echo =
        "# --- command line option ---------------\n"
        "# --- wLC1=(1)/(1--9)  wLC2=(1)/(1--9)  wCN=(2)/(0--9)\n";
    EXPECT_EQ(readAll({"-t3", "--all"}).out, echo);
    // Without a message to go by, the offset tells: it went from the default 10 to 0.
    EXPECT_EQ(readAll({"-all"}).settings.yOffset, 0) << "a switch: \"ll\" is no number";
    EXPECT_EQ(readAll({"--all", "-t3", "-h2"}).out, std::string(echo) + echo);
}

// The result is 1 to 64, or 0 when no usable number was given. Larger numbers must be capped
// without overflow: the one of twenty digits does not even fit in 64 bits. A later --threads
// without a number also drops an earlier valid one, so 4 becomes 0. An argument that looks like a
// switch is not used up as the number but applied in its own right, which is why -4 brings two
// messages.
TEST(Arguments, ThreadsTakesTheNextArgumentAsItsNumberAnywhere) {
    const char* illegal = "\n illegal Option.\n";
    const struct {
        std::vector<const char*> arguments;
        int threads;
        const char* err;
        const char* why;
    } cases[] = {
        {{"--all", "--threads", "4"}, 4, "", "after --all"},
        {{"--threads", "2", "--all", "-t1"}, 2, "", "first, before the switches"},
        {{"--threads", "1"}, 1, "", "without --all it is still taken"},
        {{"--threads", "007"}, 7, "", "leading zeros"},
        {{"--threads", "64"}, 64, "", "the most"},
        {{"--threads", "65"}, 64, "", "more than the most: the most"},
        {{"--threads", "99999999999999999999"}, 64, "", "far beyond int: the most"},
        {{"--threads", "1", "--threads", "3"}, 3, "", "the last one counts"},
        {{"--threads"}, 0, illegal, "no number: the machine's"},
        {{"--threads", "0"}, 0, illegal, "0 is no number of threads"},
        {{"--threads", "x"}, 0, illegal, "not a number"},
        {{"--threads", "4x"}, 0, illegal, "digits alone"},
        {{"--threads", " 4"}, 0, illegal, "not even a blank"},
        {{"--threads", "+4"}, 0, illegal, "no sign"},
        {{"--threads", ""}, 0, illegal, "an empty argument"},
        {{"--threads", "-4"},
         0,
         "\n illegal Option.\n\n illegal Option.\n",
         "-4 is the switch '4' (illegal too), the number is missing"},
        {{"--threads", "/t0"}, 0, illegal, "a switch after it: the number is missing"},
        {{"--threads", "4", "--threads"}, 0, illegal, "a later one without a number"},
        {{"--THREADS", "4"}, 0, illegal, "letter case counts: the switch '-'"},
        {{"--threads=4"}, 0, illegal, "no '=' form: the switch '-'"},
    };
    for (const auto& c : cases) {
        const ArgumentsResult r = readAll(c.arguments);
        EXPECT_EQ(r.settings.threads, c.threads) << c.why;
        EXPECT_EQ(r.err, c.err) << c.why;
    }
}

TEST(Arguments, ThreadsAndItsNumberAreNoSwitches) {
    const ArgumentsResult r = readAll({"-t3", "--threads", "2", "-h0", "--all"});
    const char* echo =
        "# --- command line option ---------------\n"
        "# --- wLC1=(1)/(1--9)  wLC2=(1)/(1--9)  wCN=(2)/(0--9)\n";
    EXPECT_EQ(r.out, std::string(echo) + echo) << "echoed for -t3 and -h0 only";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.settings.mode, kOffset);
    EXPECT_EQ(r.settings.traceLevel, 3);
    EXPECT_TRUE(r.settings.wholeDrawing);
    // The level must be 2, not 0, to show that -t2 was applied and not swallowed as a bad number.
    const ArgumentsResult t = readAll({"--threads", "-t2"});
    EXPECT_EQ(t.settings.traceLevel, 2) << "a switch where the number would be stays a switch";
}

}  // namespace
}  // namespace discveil
