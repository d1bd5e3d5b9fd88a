// Trace lines go where the route table says, at the levels it says.
#include "text/trace.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace discveil {
namespace {

// Every kind of line, in the order of the enum.
constexpr TraceLine kEveryLine[] = {
    TraceLine::DebugBanner,        TraceLine::OptionEcho,       TraceLine::PassEndConsole,
    TraceLine::PassEndWorkFile,    TraceLine::RouteCircle,      TraceLine::LayEntry,
    TraceLine::FirstCircle,        TraceLine::PassHeader,       TraceLine::ComparisonWorkFile,
    TraceLine::ComparisonConsole,  TraceLine::LoopEndWorkFile,  TraceLine::LoopEndConsole,
    TraceLine::CoarseScanEnd,      TraceLine::RefinementStage,  TraceLine::SearchCandidates,
    TraceLine::CutAnglesWorkFile,  TraceLine::CutAnglesConsole, TraceLine::CutResultWorkFile,
    TraceLine::CutResultConsole,   TraceLine::ClipIntervals,    TraceLine::ClipSameInterval,
    TraceLine::ClipCandidates,     TraceLine::ClipRemoved,      TraceLine::ClipAppended,
    TraceLine::RetryMarker,        TraceLine::HiddenEntry,      TraceLine::OffsetEntry,
    TraceLine::OffsetClosedCircle,
};

TEST(TraceRoutes, EveryKindOfLineHasItsOwnRoute) {
    EXPECT_EQ(sizeof kEveryLine / sizeof kEveryLine[0], static_cast<std::size_t>(kTraceLineKinds));
    for (TraceLine line : kEveryLine) {
        EXPECT_EQ(traceRoute(line).line, line) << static_cast<int>(line);
    }
}

#if !defined(_WIN32)
TEST(TraceRoutes, AValueOutsideTheKindsStopsTheProgram) {
    // No route stands in for another: a line of no known kind is a fault.
    EXPECT_DEATH(traceRoute(static_cast<TraceLine>(kTraceLineKinds)), "known kind of trace line");
    EXPECT_DEATH(traceRoute(static_cast<TraceLine>(-1)), "known kind of trace line");
}
#endif

struct RouteCase {
    TraceLine line;
    bool atLevel[4];      // written at levels 0, 1, 2, 3
    const char* work;     // what a written line leaves in the work file
    const char* console;  // and on standard output
};

// Runs each case at all four levels with fresh sinks, so text left by one level can't satisfy the
// next. ClipCandidates, for example, must leave "x 7\n" in the work file at level 1 and nothing
// anywhere at levels 0, 2 and 3.
TEST(Trace, WritesEachKindAtItsLevelsToItsStreams) {
    const RouteCase cases[] = {
        {TraceLine::DebugBanner, {false, false, true, false}, "", "x 7\n"},
        {TraceLine::OptionEcho, {false, false, false, true}, "", "x 7\n"},
        {TraceLine::PassEndWorkFile, {false, true, false, false}, "x 7\n", ""},
        {TraceLine::ComparisonWorkFile, {false, true, true, true}, "x 7\n", ""},
        {TraceLine::ComparisonConsole, {false, true, true, true}, "", "x 7\n"},
        {TraceLine::ClipIntervals, {false, true, true, true}, "x 7\n", "x 7\n"},
        {TraceLine::RetryMarker, {false, true, true, true}, "x 7\n", "x 7\n"},
        {TraceLine::ClipCandidates, {false, true, false, false}, "x 7\n", ""},
        {TraceLine::CoarseScanEnd, {false, false, true, false}, "", "x 7\n"},
    };
    for (const RouteCase& c : cases) {
        for (int level = 0; level <= 3; ++level) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.line) << " at level " << level);
            StringSink work, out;
            Trace trace(level, {work, out});
            // The answer of writes() and the effect of print() are checked against the same entry,
            // so the two can't drift apart.
            EXPECT_EQ(trace.writes(c.line), c.atLevel[level]);
            trace.print(c.line, "x %d\n", 7);
            // At a level where the kind is off, both sinks must stay empty, whatever the case
            // names as its text.
            EXPECT_EQ(work.text, c.atLevel[level] ? c.work : "");
            EXPECT_EQ(out.text, c.atLevel[level] ? c.console : "");
        }
    }
}

// At level 1 a RetryMarker goes to both streams, so one held line is enough to check the holding
// and the release of each.
TEST(HeldTrace, KeepsLinesUntilReleasedAndDropsThemOtherwise) {
    StringSink work, out;
    Trace trace(1, {work, out});
    {
        HeldTrace held(trace);
        held.trace().print(TraceLine::RetryMarker, "# held %d\n", 1);
        EXPECT_EQ(work.text, "");
        EXPECT_EQ(out.text, "");
        // Printed directly while the other line is still held. It must therefore come first in the
        // work file although it was printed second, and the console never gets it.
        trace.print(TraceLine::ComparisonWorkFile, "# before\n");
        held.releaseInto(trace);
    }
    {
        // This one leaves its scope without a release. Its destructor has run before the final
        // checks, so a line written on destruction would show up there.
        HeldTrace dropped(trace);
        dropped.trace().print(TraceLine::RetryMarker, "# dropped\n");
    }
    EXPECT_EQ(work.text, "# before\n# held 1\n");
    EXPECT_EQ(out.text, "# held 1\n");
}

}  // namespace
}  // namespace discveil
