#include "text/trace.h"

#include "text/invariant.h"

namespace discveil {
namespace {

using L = TraceLevels;
using S = TraceStreams;

// Which level writes what where: the one place that decides it.
constexpr TraceRoute kRoutes[] = {
    // "#### debug #### "
    {TraceLine::DebugBanner, L::Two, S::StandardOutput},
    // "# --- command line option ---", "# --- wLC1=..." after each switch
    {TraceLine::OptionEcho, L::Three, S::StandardOutput},
    // "# --- main() Pattern1 end file closing ---", "# jd_xmax= ..."
    {TraceLine::PassEndConsole, L::Two, S::StandardOutput},
    {TraceLine::PassEndWorkFile, L::One, S::WorkFile},
    // "###--- CI_PRO()" for every circle record routed
    {TraceLine::RouteCircle, L::Two, S::StandardOutput},
    // "# VORNAX --- jw_line_cnt<..>", "# CX(..) CY(..) ...", "#  en(..)"
    {TraceLine::LayEntry, L::Two, S::StandardOutput},
    // "# ####...(1)###...": the first circle of the run
    {TraceLine::FirstCircle, L::AboveZero, S::WorkFile},
    // "# ####...iCA(..)###...CR(..)###": a later circle, before the limits
    {TraceLine::PassHeader, L::AboveZero, S::WorkFile},
    // "# ---CR(..) x(..)--Dr0[aaa](..) ..." for every stored arc compared
    {TraceLine::ComparisonWorkFile, L::AboveZero, S::WorkFile},
    {TraceLine::ComparisonConsole, L::AboveZero, S::StandardOutput},
    // "# === roop end ===== ...", "# === end ===== ..."
    {TraceLine::LoopEndWorkFile, L::AboveZero, S::WorkFile},
    {TraceLine::LoopEndConsole, L::AboveZero, S::StandardOutput},
    // "# 1st scan end "
    {TraceLine::CoarseScanEnd, L::Two, S::StandardOutput},
    // "# j(..) deg_a1(..) deg_a2(..) ... len21(..)" for every refinement stage
    {TraceLine::RefinementStage, L::AboveZero, S::WorkFile},
    // "# 1-3 len1min(..) bp1(..) bbp1(..)" and the two lines after it
    {TraceLine::SearchCandidates, L::AboveZero, S::WorkFile},
    // "# in sek1[0]=..", "# ar sek2[0]=.." before and after the orientation
    {TraceLine::CutAnglesWorkFile, L::AboveZero, S::WorkFile},
    {TraceLine::CutAnglesConsole, L::AboveZero, S::StandardOutput},
    // the same after clipping, and "# f0(..) aaa(..) SK0[iCA+f0](..) ..."
    {TraceLine::CutResultWorkFile, L::AboveZero, S::WorkFile},
    {TraceLine::CutResultConsole, L::AboveZero, S::StandardOutput},
    // "# KSORT()  sta_0(..) end_0(..) start(..) end(..)"
    {TraceLine::ClipIntervals, L::AboveZero, S::Both},
    // "## )))) same st(..) en(..)"
    {TraceLine::ClipSameInterval, L::One, S::WorkFile},
    // "#      st1(..)en1(..)  st2(..)en2(..)  st3(..)en3(..)"
    {TraceLine::ClipCandidates, L::One, S::WorkFile},
    // "### r zero"
    {TraceLine::ClipRemoved, L::One, S::WorkFile},
    // "# ===== UP UP UP UP UP ====i(..)== iCA(..)+j(..)+ ..."
    {TraceLine::ClipAppended, L::One, S::WorkFile},
    // "# retry aaa(..) circles|inside|conic(..)|check ..."
    {TraceLine::RetryMarker, L::AboveZero, S::Both},
    // "# xx ci ..." for a hidden entry
    {TraceLine::HiddenEntry, L::One, S::WorkFile},
    // "#  CI_ENV_OUT  i(..)  iCA(..)" for every entry written in offset mode
    {TraceLine::OffsetEntry, L::One, S::WorkFile},
    // "# ci ..." before a closed circle written in offset mode
    {TraceLine::OffsetClosedCircle, L::One, S::WorkFile},
};

// The table holds one route per kind, in the order of the kinds, so that a
// kind's route is found by its value.
constexpr bool routesInOrderOfKinds() {
    if (sizeof kRoutes / sizeof kRoutes[0] != kTraceLineKinds) return false;
    for (int k = 0; k < kTraceLineKinds; ++k) {
        if (static_cast<int>(kRoutes[k].line) != k) return false;
    }
    return true;
}
static_assert(routesInOrderOfKinds(),
              "one route per kind of trace line, in the order of the kinds");

bool levelWrites(TraceLevels levels, int level) {
    switch (levels) {
        case TraceLevels::AboveZero:
            return level > 0;
        case TraceLevels::One:
            return level == 1;
        case TraceLevels::Two:
            return level == 2;
        case TraceLevels::Three:
            return level > 2;
    }
    return false;
}

}  // namespace

const TraceRoute& traceRoute(TraceLine line) {
    const int k = static_cast<int>(line);
    if (k < 0 || k >= kTraceLineKinds)
        invariantFailed("a known kind of trace line", __FILE__, __LINE__);
    return kRoutes[k];
}

bool Trace::writes(TraceLine line) const { return levelWrites(traceRoute(line).levels, level_); }

void Trace::print(TraceLine line, const char* format, ...) {
    const TraceRoute& route = traceRoute(line);
    if (!levelWrites(route.levels, level_)) return;
    va_list args;
    va_start(args, format);
    if (route.streams != TraceStreams::WorkFile) {
        va_list copy;
        va_copy(copy, args);
        sinks_.standardOutput.vprint(format, copy);
        va_end(copy);
    }
    if (route.streams != TraceStreams::StandardOutput) sinks_.workFile.vprint(format, args);
    va_end(args);
}

void HeldTrace::releaseInto(const Trace& outer) const {
    outer.sinks().workFile.put(work_.text);
    outer.sinks().standardOutput.put(out_.text);
}

}  // namespace discveil
