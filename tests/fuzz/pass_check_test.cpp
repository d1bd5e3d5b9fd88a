// The fuzz target's checker accepts what the program really writes and
// reports each kind of fault that the fuzzer is there to find.
#include "pass_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "occlusion/arc_table.h"
#include "table_only_pass.h"

namespace discveil::fuzz {
namespace {

// These faults and limits assume the Settings defaults of replace mode and trace level 0;
// checkPlainPass requires level 0, so a changed default would break most of the tests below.
Settings replaceMode() { return Settings{}; }

// An offset of 2.5 differs from the default of 10.0 that the switch table expects, so a pass that
// ignores the setting can't agree by chance.
Settings offsetMode() {
    Settings s;
    s.mode = OutputMode::Offset;
    s.yOffset = 2.5;
    return s;
}

// Centres lie 100 apart and the radius is 5, so no two circles touch and no arc is ever cut. Only
// the number of circle records can cause a refusal: with count 20, circles 1 to 15 are taken and
// the 16th, "ci 1500 0 5", is the first one refused.
std::string manyCircles(int count) {
    std::string text = "lc4\r\n";
    for (int k = 0; k < count; ++k) text += "ci " + std::to_string(k * 100) + " 0 5\r\n";
    return text;
}

// Circles in a row, each crossing the one before: every pass cuts the
// previous arcs, so the table fills up before the circle limit is reached.
std::string crossingRow(int count) {
    std::string text;
    // Neighbours are 3 apart with radius 5, well under the 10 at which they would stop crossing.
    // The second row lies only 2 higher, so each of its circles also crosses the first row. A
    // count of 12 therefore gives 24 circle records.
    for (int k = 0; k < count; ++k) text += "ci " + std::to_string(k * 3) + " 0 5\r\n";
    for (int k = 0; k < count; ++k) text += "ci " + std::to_string(k * 3) + " 2 5\r\n";
    return text;
}

// Four large circles and eleven small ones on their common outline: each
// small circle splits the visible arcs of the large ones, so the table
// reaches 30 entries before the circle limit, and the 15th circle and every
// later one are refused by the table limit.
const std::string kTableLimit =
    "ci 0.295 2.969 30.000\r\nci 5.672 0.891 30.000\r\nci 6.602 3.521 30.000\r\n"
    "ci 5.780 2.924 30.000\r\nci -28.509 -9.339 4.221\r\nci 14.724 26.138 3.085\r\n"
    "ci -22.388 -19.970 5.497\r\nci -21.439 20.985 3.239\r\nci -13.215 26.933 5.579\r\n"
    "ci 29.429 -5.827 10.982\r\nci 24.663 17.080 8.399\r\nci 4.292 29.691 7.806\r\n"
    "ci 10.565 -28.078 4.765\r\nci 16.639 24.963 6.680\r\nci 16.320 -25.173 6.106\r\n"
    "ci 40 40 2\r\nci 0 0 1\r\n";

// Holds one record for each filter rule that the fault table edits, so a change here can break the
// search texts there. "hq extra" comes out as "hd", "hs" is dropped, the arc from 30 to 120 is
// echoed, and the circles at 0 and 8 cross because 8 lies between 10 - 5 and 10 + 5. The last line
// has no line feed, which tests that the writer ends it before the headers.
const std::string kMixed =
    "hq extra\r\nhs\r\nhc1\r\n# note\r\nz1\r\nbz\r\nlc3\r\nlt2\r\nlyf\r\nlg1a\r\n"
    "cn0 2.5 3 0.5 7\r\ncn4\r\nfoo bar\r\n\r\nci 0 0 10\r\nci 8 0 5\r\n"
    "ci 0 0 4 30 120 1 0\r\nci 50 50 3 0 0 0.5 30\r\nlast line without end";

// The exchange is a std::string and not a C string because one case contains NUL bytes, which
// would end a C string early.
struct Real {
    const char* name;
    std::string exchange;
    Settings settings;
};

// Both the whole pass and the table-only pass are run over this list, so a case added here must be
// acceptable to both and must keep trace level 0. The look-alike case puts text shaped like a
// limit message into the input; the checker must not take it for a message the pass wrote.
std::vector<Real> realCases() {
    return {
        {"empty", "", replaceMode()},
        {"mixed records", kMixed, replaceMode()},
        {"mixed records, offset mode", kMixed, offsetMode()},
        {"circle limit", manyCircles(20), replaceMode()},
        {"circle limit, offset mode", manyCircles(20), offsetMode()},
        {"crossing row", crossingRow(12), replaceMode()},
        {"table limit", kTableLimit, replaceMode()},
        {"table limit, offset mode", kTableLimit, offsetMode()},
        {"line of 300 characters", "x" + std::string(299, 'y') + "\r\nci 1 2 3\r\n", replaceMode()},
        {"NUL bytes", std::string("ab\0cd\r\nci 1\0 2 3\r\n\0ci\r\n", 19), replaceMode()},
        {"non-finite numbers", "ci nan 0 1\r\nci 0 inf 2\r\nci 1e308 -0 0x1p3\r\n", replaceMode()},
        {"look-alike limit message",
         "ci 0 0 5\r\nci 1 0 5\r\nh# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C"
         "\xC0\x93\x78\x82\xF0\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(40)\r\n",
         replaceMode()},
    };
}

TEST(PassCheck, AcceptsWhatTheProgramWrites) {
    for (const Real& c : realCases()) {
        // Comparing with an empty vector instead of calling empty() makes a failure print the
        // violations themselves.
        const PassOutput output = runInMemory(c.exchange, c.settings);
        EXPECT_EQ(checkPlainPass(c.exchange, c.settings, output), std::vector<std::string>{})
            << c.name;
    }
}

TEST(PassCheck, TheCircleLimitAndTheTableLimitAreReached) {
    // The accepting test above is only worth something if the limit paths ran.
    const PassOutput circles = runInMemory(manyCircles(20), replaceMode());
    // Twenty separate circles reach the circle limit at record 16, and the message carries that
    // record number in brackets.
    EXPECT_NE(circles.workFile.find("(16)\n"), std::string::npos);
    const PassOutput table = runInMemory(kTableLimit, replaceMode());
    EXPECT_GE(table.circlesStored, 30);
    EXPECT_LE(table.circlesStored, kArcCapacity);
    // The table-limit message carries the number of stored entries instead of the record number.
    // The echo that follows must be "ci 16.320", the 15th circle, which proves that the table
    // limit acted before the circle limit at 16 could.
    const std::string tableMessage = "(" + std::to_string(table.circlesStored) + ")\nci 16.320";
    EXPECT_NE(table.workFile.find(tableMessage), std::string::npos);
}

// Replaces the first occurrence of `from` with `to`; the mutation must apply.
std::function<void(PassOutput&)> replaceText(std::string from, std::string to) {
    // The strings are captured by value because the returned function outlives this call's
    // parameters. A failed ASSERT leaves only this function, not the test that calls it, so the
    // caller goes on with the output unchanged.
    return [from, to](PassOutput& output) {
        const std::size_t at = output.workFile.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        output.workFile.replace(at, from.size(), to);
    };
}

// The inject function gets a finished, accepted output and damages it in one way. It can change
// the stored count and standard output as well as the work file.
struct Fault {
    const char* name;
    std::string exchange;
    Settings settings;
    std::function<void(PassOutput&)> inject;
};

TEST(PassCheck, ReportsEveryKindOfFault) {
    // Search texts use a bare line feed because the work file has no carriage returns, although
    // the exchange text does. Each text must also occur first at the intended place, since
    // replaceText changes only the first match.
    const std::vector<Fault> faults = {
        {"echo dropped", kMixed, replaceMode(), replaceText("foo bar\n", "")},
        {"echo changed", kMixed, replaceMode(), replaceText("foo bar\n", "foo baR\n")},
        {"echoes swapped", kMixed, replaceMode(), replaceText("z1\nbz\n", "bz\nz1\n")},
        {"header not rewritten", kMixed, replaceMode(), replaceText("hd\n", "hq extra\n")},
        {"dropped record echoed", kMixed, replaceMode(), replaceText("hd\n", "hd\nhs\n")},
        {"empty line lost", kMixed, replaceMode(), replaceText("foo bar\n\n", "foo bar\n")},
        {"last line glued to the header", kMixed, replaceMode(),
         replaceText("without end\nlc", "without endlc")},
        {"attribute echoed in offset mode", kMixed, offsetMode(), replaceText("bz\n", "bz\nlc3\n")},
        {"comment lost in offset mode", kMixed, offsetMode(), replaceText("# note\n", "")},
        {"taken circle echoed", kMixed, replaceMode(),
         replaceText("foo bar\n\n", "foo bar\n\nci 0 0 10\n")},
        {"arc not echoed", kMixed, replaceMode(), replaceText("ci 0 0 4 30 120 1 0\n", "")},
        {"NaN from finite numbers", kMixed, replaceMode(),
         replaceText("ci 50.000000000000", "ci nan")},
        {"field missing", kMixed, replaceMode(),
         replaceText(" 0.500000 30.000000\n", " 0.500000\n")},
        {"field not in fixed notation", kMixed, replaceMode(),
         replaceText("ci 50.000000000000", "ci 5e1")},
        {"too few decimals", kMixed, replaceMode(),
         replaceText("ci 50.000000000000", "ci 50.00000000000")},
        {"colour header wrong", kMixed, replaceMode(), replaceText("lc3 \n", "lc1 \n")},
        {"line-type header without blank", kMixed, replaceMode(), replaceText("lt2 \n", "lt2\n")},
        {"text style record lost", kMixed, replaceMode(),
         replaceText("cn0 2.50 3.00 0.50 7\n", "")},
        {"epilogue layer in decimal", kMixed, replaceMode(),
         replaceText("lyf\nlt2\nlc3\n", "ly15\nlt2\nlc3\n")},
        {"bytes after the epilogue", kMixed, replaceMode(),
         [](PassOutput& o) { o.workFile += "x\n"; }},
        {"trace line at level 0", kMixed, replaceMode(),
         [](PassOutput& o) { o.standardOutput = "# trace\n"; }},
        {"table past its capacity", kMixed, replaceMode(),
         [](PassOutput& o) { o.circlesStored = kArcCapacity + 1; }},
        {"table empty after a closed circle", kMixed, replaceMode(),
         [](PassOutput& o) { o.circlesStored = 0; }},
        {"limit message with an impossible value", manyCircles(20), replaceMode(),
         replaceText("(16)\n", "(3)\n")},
        {"circle taken past the circle limit", manyCircles(20), replaceMode(),
         [](PassOutput& o) {
             // Erases the first limit message together with the echo of the refused circle,
             // leaving the output of a pass that took circle 16 silently.
             const std::size_t at = o.workFile.find("h# ");
             ASSERT_NE(at, std::string::npos);
             // The inner search finds the end of the message line, the outer one the end of the
             // echo after it, so exactly two whole lines go: the one ending in "(16)" and "ci 1500
             // 0 5".
             const std::size_t echoEnd = o.workFile.find('\n', o.workFile.find('\n', at) + 1);
             o.workFile.erase(at, echoEnd + 1 - at);
         }},
        {"refused circle not echoed", manyCircles(20), replaceMode(),
         replaceText("(16)\nci 1500 0 5\n", "(16)\n")},
        {"table limit value changing", kTableLimit, replaceMode(),
         [](PassOutput& o) {
             // A refused circle does not change the table, so successive table-limit messages must
             // repeat one value. Changing only the second message breaks that agreement while the
             // first stays valid.
             const std::size_t first = o.workFile.find("h# ");
             ASSERT_NE(first, std::string::npos);
             const std::size_t second = o.workFile.find("h# ", first + 1);
             ASSERT_NE(second, std::string::npos);
             const std::size_t open = o.workFile.find('(', second);
             // Overwrites exactly two characters, which fits because the stored count is a
             // two-digit number of at least 30.
             o.workFile.replace(open + 1, 2, "17");
         }},
        {"table limit refusing too early", kTableLimit, replaceMode(),
         replaceText("ci 16.639",
                     "h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC"
                     "\x8C\xC0\x93\x78\x82\xF0\x89\x7A\x82\xA6\x82\xDC\x82\xB5"
                     "\x82\xBD(30)\nci 16.639")},
        {"table limit with a table too small", kTableLimit, replaceMode(),
         [](PassOutput& o) { o.circlesStored = 29; }},
    };
    for (const Fault& f : faults) {
        PassOutput output = runInMemory(f.exchange, f.settings);
        // The untouched output must pass first; otherwise a violation found after the injection
        // would prove nothing about the injected fault. The output is produced anew for each
        // fault, so no damage carries over.
        ASSERT_EQ(checkPlainPass(f.exchange, f.settings, output), std::vector<std::string>{})
            << f.name << ": the unchanged output must pass";
        f.inject(output);
        // Any violation is enough here. The test does not check which rule reported the fault, so
        // a fault can be caught by a different check than its name suggests.
        EXPECT_FALSE(checkPlainPass(f.exchange, f.settings, output).empty()) << f.name;
    }
}

TEST(PassCheck, TracedPassAgainstPlainPass) {
    Settings traced;
    traced.traceLevel = 1;
    const PassOutput withTrace = runInMemory(crossingRow(6), traced);
    const PassOutput plain = runInMemory(crossingRow(6), replaceMode());
    // Makes sure that level 1 really added lines to the work file; with two equal files the
    // comparison below would hold trivially.
    ASSERT_NE(withTrace.workFile, plain.workFile);
    EXPECT_EQ(checkTracedPass(withTrace, plain), std::vector<std::string>{});

    struct Case {
        const char* name;
        std::function<void(PassOutput&)> inject;
    };
    const std::vector<Case> faults = {
        {"plain line lost",
         [](PassOutput& o) {
             // The match starts at the line feed before "lg", so the line begins at at + 1. With
             // that line feed at 10 and the next at 15, five characters go, 11 to 15: the whole
             // line with its own line feed. The input has only circle records, so this line is a
             // header and not an echo.
             const std::size_t at = o.workFile.find("\nlg");
             ASSERT_NE(at, std::string::npos);
             o.workFile.erase(at + 1, o.workFile.find('\n', at + 1) - at);
         }},
        {"line that is no trace line", [](PassOutput& o) { o.workFile.insert(0, "junk\n"); }},
        {"different table", [](PassOutput& o) { o.circlesStored += 1; }},
        {"standard output not a trace line", [](PassOutput& o) { o.standardOutput += "junk\n"; }},
    };
    for (const Case& c : faults) {
        // Each fault starts from a fresh copy of the traced pass, while the plain pass stays the
        // fixed reference.
        PassOutput output = withTrace;
        c.inject(output);
        EXPECT_FALSE(checkTracedPass(output, plain).empty()) << c.name;
    }
}

TEST(PassCheck, SplitsCommandLineFromExchangeFile) {
    struct Case {
        std::string input;
        std::vector<std::string> arguments;
        std::string exchange;
    };
    // Only the first line feed divides the input, so the third case keeps the second one as its
    // exchange file. Leading, trailing and repeated blanks give no empty arguments.
    const std::vector<Case> cases = {
        {"-h0 -t1\nci 0 0 1\n", {"-h0", "-t1"}, "ci 0 0 1\n"},
        {"\nhq\n", {}, "hq\n"},
        {"  -a5   x \n\n", {"-a5", "x"}, "\n"},
        {"-t3", {"-t3"}, ""},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        // The size is passed along with the pointer because the input is raw bytes and not a
        // terminated string.
        const FuzzCase split =
            splitInput(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size());
        EXPECT_EQ(split.arguments, c.arguments) << c.input;
        EXPECT_EQ(split.exchange, c.exchange) << c.input;
    }
}

TEST(PassCheck, SwitchModelFollowsTheSwitchTable) {
    // The last field is the number of "illegal Option." messages expected on standard error, not a
    // flag.
    struct Case {
        std::vector<std::string> arguments;
        bool replace, fromFirstCircle;
        int traceLevel;
        double yOffset;
        int illegal;
    };
    // The rows fix the corner cases of the switch values. A later switch overrides an earlier one,
    // and "/" and capitals work like "-" and small letters. For -h, 0 and -2 select offset mode,
    // while 6 or no number selects replace mode. "-ax" gives an offset of 0.0, not the default
    // 10.0; "-t12" gives level 1, and a bare "-t" sets the level back to 0. The plain word "file"
    // causes no message.
    const std::vector<Case> cases = {
        {{}, true, false, 0, 10.0, 0},
        {{"-h0"}, false, false, 0, 10.0, 0},
        {{"-h0", "/H6"}, true, false, 0, 10.0, 0},
        {{"-h-2"}, false, false, 0, 10.0, 0},
        {{"-h"}, true, false, 0, 10.0, 0},
        {{"-c3"}, true, true, 0, 10.0, 0},
        {{"-c-1"}, true, false, 0, 10.0, 0},
        {{"-A-2.5"}, true, false, 0, -2.5, 0},
        {{"-ax"}, true, false, 0, 0.0, 0},
        {{"-t12", "file", "-x"}, true, false, 1, 10.0, 1},
        {{"-t3", "-t"}, true, false, 0, 10.0, 0},
        {{"-", "/", "-9", "-bwdems"}, true, false, 0, 10.0, 3},
    };
    for (const Case& c : cases) {
        const SwitchModel m = modelSwitches(c.arguments);
        // The row without arguments needs its own label, since element 0 of an empty vector must
        // not be read.
        const std::string name = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(m.settings.mode == OutputMode::Replace, c.replace) << name;
        EXPECT_EQ(m.settings.headersFromFirstCircle, c.fromFirstCircle) << name;
        EXPECT_EQ(m.settings.traceLevel, c.traceLevel) << name;
        // Exact comparison is sound because 10.0, -2.5 and 0.0 are all exactly representable as
        // doubles.
        EXPECT_EQ(m.settings.yOffset, c.yOffset) << name;
        std::string illegal;
        // Each message begins and ends with a line feed and they follow one another directly, so
        // two illegal switches leave an empty line between them. With a count of 0, standard error
        // must be empty.
        for (int k = 0; k < c.illegal; ++k) illegal += "\n illegal Option.\n";
        EXPECT_EQ(m.standardError, illegal) << name;
    }
    // Only lengths are compared: the text for "-h0" must be as long as that for "-t3", though its
    // content may differ.
    EXPECT_EQ(modelSwitches({"-t3", "-h0"}).standardOutput.size(),
              2 * modelSwitches({"-t3"}).standardOutput.size());
}

// ---------------------------------------------------------------- table-only pass

TargetPass tableOnly(const std::string& exchange, const Settings& settings) {
    return runTableOnlyPass(exchange, settings);
}

std::vector<std::string> checkTableOnly(const std::string& exchange, const Settings& settings,
                                        const TargetPass& pass) {
    // The runner must be the target that produced the pass. The checks may run it again with other
    // settings or bytes, and a different engine would give results that can't be compared.
    return checkPlainPass(exchange, settings, pass, runTableOnlyPass);
}

// Closed ellipses, a tilted circle in the 7-value form, closed circles and
// a NaN: the table-only occluder fills the table past the table limit.
std::string tableFiller() {
    // The "lt4" record matters beyond variety: the fault test below finds the first circle record
    // by the "lt4" header that it leads to.
    std::string text = "lc2\r\nlt4\r\nci 4 5 6 0 0 0.5 -45\r\nci 1 2 3 0 0 1 30\r\n";
    for (int k = 0; k < 10; ++k)
        text += "ci " + std::to_string(k) + " " + std::to_string(2 * k) + " 3\r\n";
    // These three bring the circle records to 15: two at the start, ten in the loop and three
    // here. That stays below the circle limit of 16, so a refusal in this input can come only from
    // the table limit.
    text += "ci 7 8 9 0 0 0.25 10\r\nci nan 1 2\r\nci 3 3 3\r\n";
    return text;
}

TEST(TableOnlyPass, AcceptedByTheModel) {
    std::vector<Real> cases = realCases();
    cases.push_back({"table filler", tableFiller(), replaceMode()});
    cases.push_back({"table filler, offset mode", tableFiller(), offsetMode()});
    for (const Real& c : cases) {
        const TargetPass pass = tableOnly(c.exchange, c.settings);
        EXPECT_EQ(checkTableOnly(c.exchange, c.settings, pass), std::vector<std::string>{})
            << c.name;
    }
}

TEST(TableOnlyPass, FillsTheTableWithEveryForm) {
    // The checks above are worth something only if the table held every
    // form the writer must handle, and the limits refused curves.
    int hidden = 0, removed = 0, arcs = 0, printEqual = 0, closedEllipses = 0, entries = 0;
    bool tableLimit = false;
    // The ellipse is alone in its input, so no later record can alter its entry before the table
    // is read.
    const std::string oneEllipse = "ci 4 5 6 0 0 0.5 -45\r\n";
    for (const std::string& exchange : {tableFiller(), manyCircles(20), kTableLimit, oneEllipse}) {
        const TargetPass pass = tableOnly(exchange, replaceMode());
        // The table is optional and is dereferenced on the next line, so the test must stop here
        // if the target did not supply one.
        ASSERT_TRUE(pass.table);
        const ArcTable& t = *pass.table;
        entries = std::max(entries, t.count);
        // Both conditions must hold in the same pass: at least 30 entries, and a message that ends
        // with that very count. A circle-limit message such as "(16)" therefore can't satisfy it.
        tableLimit = tableLimit ||
                     (t.count >= 30 && pass.output.workFile.find("(" + std::to_string(t.count) +
                                                                 ")\n") != std::string::npos);
        for (int i = 0; i < t.count; ++i) {
            const Curve e = t.entry(i);
            hidden += t.hidden[i];
            // An entry of radius 0 is one taken out of use; it still occupies its place and is
            // included in the count.
            removed += e.radius == 0;
            // An end angle above 719 marks a closed curve. Those are left out of the arc figures,
            // and only the ones with a flatness other than 1 count as ellipses.
            if (e.end > 719) {
                closedEllipses += e.flatness != 1;
                continue;
            }
            ++arcs;
            char a[64], b[64];
            std::snprintf(a, sizeof a, "%.12f", e.start);
            std::snprintf(b, sizeof b, "%.12f", e.end);
            // Counts arcs whose ends differ by too little to show in twelve decimals:
            // 10.00000000000001 and 10.00000000000002 both print as 10.000000000000. Comparing the
            // numbers read back, not the text, also makes -0 equal to 0.
            printEqual += std::strtod(a, nullptr) == std::strtod(b, nullptr);
        }
    }
    EXPECT_GE(entries, 30);
    EXPECT_LE(entries, kArcCapacity);
    EXPECT_TRUE(tableLimit);
    EXPECT_GT(hidden, 0);
    EXPECT_GT(removed, 0);
    EXPECT_GT(arcs, 10);
    EXPECT_GT(printEqual, 0);
    EXPECT_GT(closedEllipses, 0);
}

TEST(TableOnlyPass, RefusesAtTheLimitsAsTheOverlapPass) {
    // Circle records 16 and up are refused with their number when the table
    // is small: one closed circle after another under the limit.
    const std::string fifteenArcs = [] {
        std::string text;
        // Each arc runs from 10 to 20, so it is not closed. The arcs use up record numbers 1 to
        // 15, which makes the two closed circles that follow records 16 and 17.
        for (int k = 0; k < 15; ++k) text += "ci 0 0 5 10 20 1 0\r\n";
        return text + "ci 0 0 5\r\nci 1 1 5\r\n";
    }();
    const TargetPass pass = tableOnly(fifteenArcs, replaceMode());
    // The first closed circle is taken although it is record 16.
    EXPECT_EQ(pass.output.workFile.find("(16)"), std::string::npos);
    // Record 17 meets a closed circle already taken, so it is refused with its own record number
    // and echoed as it was read.
    EXPECT_NE(pass.output.workFile.find("(17)\nci 1 1 5\n"), std::string::npos);
    // The only entry is the circle of record 16: the fifteen arcs count as records but leave
    // nothing in the table, and neither does the refused circle.
    EXPECT_EQ(pass.table->count, 1);
}

TEST(TableOnlyPass, ReportsEveryFaultOfTheCircleRecords) {
    // Unlike the Fault above, this one changes a whole TargetPass, so a fault can be put into the
    // table as well as into the output.
    struct Fault {
        const char* name;
        Settings settings;
        std::function<void(TargetPass&)> inject;
    };
    // Finds the circle records after the headers and changes one.
    auto record = [](std::function<void(std::string&)> change) {
        return [change](TargetPass& pass) {
            std::string& work = pass.output.workFile;
            // The searched text starts with the five characters of the "lt4" header line, its
            // blank and line feed included, so at + 5 is the first letter of the first circle
            // record. The tail handed to the change runs from there to the end of the file,
            // epilogue included.
            const std::size_t at = work.find("lt4 \nci ");
            ASSERT_NE(at, std::string::npos);
            std::string tail = work.substr(at + 5);
            change(tail);
            work = work.substr(0, at + 5) + tail;
        };
    };
    const std::vector<Fault> faults = {
        {"record dropped", replaceMode(),
         record([](std::string& t) { t.erase(0, t.find('\n') + 1); })},
        {"records swapped", replaceMode(), record([](std::string& t) {
             // first is the start of the second record and second the start of the third, so the
             // first two change places and the rest stays as it was.
             const std::size_t first = t.find('\n') + 1;
             const std::size_t second = t.find('\n', first) + 1;
             t = t.substr(first, second - first) + t.substr(0, first) + t.substr(second);
         })},
        {"last decimal of a record changed", replaceMode(), record([](std::string& t) {
             // Changes the digit just before the line feed to another digit. Length and format
             // stay valid, so only the byte-for-byte prediction from the table can notice.
             const std::size_t end = t.find('\n');
             t[end - 1] = t[end - 1] == '0' ? '1' : '0';
         })},
        {"record added", replaceMode(),
         record([](std::string& t) { t = t.substr(0, t.find('\n') + 1) + t; })},
        {"y not raised in offset mode", offsetMode(), record([](std::string& t) {
             // Searching from position 3 skips the blank after "ci" and finds the one after x, so
             // y starts one character later. The new value keeps twelve decimals, which leaves the
             // value itself as the only fault.
             const std::size_t y = t.find(' ', 3) + 1;
             t.replace(y, t.find(' ', y) - y, "0.000000000000");
         })},
        {"table entry hidden behind the writer's back", replaceMode(),
         [](TargetPass& pass) {
             // Hides the first entry that is still visible and in use, and leaves the work file
             // alone. The file then holds a record that the table no longer accounts for.
             for (int i = 0; i < pass.table->count; ++i) {
                 if (!pass.table->hidden[i] && pass.table->entry(i).radius != 0) {
                     pass.table->hidden[i] = true;
                     return;
                 }
             }
         }},
        {"table count not the reported one", replaceMode(),
         [](TargetPass& pass) { pass.table->count -= 1; }},
    };
    for (const Fault& f : faults) {
        TargetPass pass = tableOnly(tableFiller(), f.settings);
        // The filler is built again for every call, but it is the same text each time, so the pass
        // and its check see the same input.
        ASSERT_EQ(checkTableOnly(tableFiller(), f.settings, pass), std::vector<std::string>{})
            << f.name << ": the unchanged output must pass";
        f.inject(pass);
        EXPECT_FALSE(checkTableOnly(tableFiller(), f.settings, pass).empty()) << f.name;
    }
}

TEST(TableOnlyPass, TracedRunsKeepTheTable) {
    Settings traced;
    traced.traceLevel = 2;
    const TargetPass withTrace = tableOnly(tableFiller(), traced);
    const TargetPass plain = tableOnly(tableFiller(), replaceMode());
    EXPECT_EQ(checkTracedPass(withTrace, plain), std::vector<std::string>{});
    TargetPass changed = withTrace;
    // Moves one curve while the count and all text stay the same, so only a comparison of the
    // table entries themselves can find the difference.
    changed.table->edit(0, [](Curve& c) { c.x += 1; });
    EXPECT_FALSE(checkTracedPass(changed, plain).empty());
}

}  // namespace
}  // namespace discveil::fuzz
