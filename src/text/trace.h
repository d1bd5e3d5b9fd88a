// Trace lines: the diagnostics a run writes at trace levels 1 to 3.
//
// Every trace line begins with "#". Which level writes a kind of line, and
// to which stream, is decided in one place: the route table in trace.cpp.
// The functions that format each kind live beside the values they show
// (overlap pass, search, clipping, writer, ...); they name their kind and
// leave the level and the streams to Trace. No geometry function sees a
// trace level.
//
// The tokens the lines print (aaa, iCA, CX0, yuko123ka, KSORT, ...) are the
// program's long-standing trace vocabulary; glossary.h maps each to the
// name the code uses for it.
#pragma once

#include <cstdarg>

#include "text/glossary.h"
#include "text/text_sink.h"

namespace discveil {

// Every kind of trace line. A kind is one line, or a group of lines that
// are always written together to the same stream.
enum class TraceLine {
    // run driver and switches
    DebugBanner,
    OptionEcho,
    PassEndConsole,
    PassEndWorkFile,
    // record filter
    RouteCircle,
    // overlap pass
    LayEntry,
    FirstCircle,
    PassHeader,
    ComparisonWorkFile,
    ComparisonConsole,
    LoopEndWorkFile,
    LoopEndConsole,
    // intersection search
    CoarseScanEnd,
    RefinementStage,
    SearchCandidates,
    // cut selection
    CutAnglesWorkFile,
    CutAnglesConsole,
    CutResultWorkFile,
    CutResultConsole,
    // clipping
    ClipIntervals,
    ClipSameInterval,
    ClipCandidates,
    ClipRemoved,
    ClipAppended,
    // retry and the check of every cut
    RetryMarker,
    // writer
    HiddenEntry,
    OffsetEntry,
    OffsetClosedCircle,  // the last kind: kTraceLineKinds counts from it
};

inline constexpr int kTraceLineKinds = static_cast<int>(TraceLine::OffsetClosedCircle) + 1;

// The levels that write a kind of line.
enum class TraceLevels {
    AboveZero,  // 1, 2 and 3
    One,
    Two,
    Three,
};

// Where a kind of line goes; Both writes standard output first.
enum class TraceStreams { WorkFile, StandardOutput, Both };

struct TraceRoute {
    TraceLine line;
    TraceLevels levels;
    TraceStreams streams;
};

// The route of a kind of line. Every kind has one (checked when the
// program is built); a value outside the kinds stops the program.
const TraceRoute& traceRoute(TraceLine line);

// The trace level of a run and the two streams its lines go to.
class Trace {
  public:
    Trace(int level, Sinks sinks) : level_(level), sinks_(sinks) {}

    int level() const { return level_; }
    const Sinks& sinks() const { return sinks_; }

    // Whether this run writes lines of this kind.
    bool writes(TraceLine line) const;

    // Whether it writes none at all: every kind is written from level 1 on.
    // Callers that format many values test it first.
    bool silent() const { return level_ == 0; }

    // Writes one line (or group) of this kind, printf-style, where its route
    // says; nothing at a level that does not write it.
    void print(TraceLine line, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

  private:
    int level_;
    Sinks sinks_;
};

// Trace lines held back until it is known whether they stand: a trace of
// the same level into memory, released into the run's trace or dropped.
class HeldTrace {
  public:
    explicit HeldTrace(const Trace& outer) : trace_(outer.level(), Sinks{work_, out_}) {}
    HeldTrace(const HeldTrace&) = delete;
    HeldTrace& operator=(const HeldTrace&) = delete;

    Trace& trace() { return trace_; }
    // Appends what was held to the outer trace's streams.
    void releaseInto(const Trace& outer) const;

  private:
    StringSink work_;
    StringSink out_;
    Trace trace_;
};

}  // namespace discveil
