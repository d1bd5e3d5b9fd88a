// One whole pass over the records of an exchange file, without files: the
// record filter feeding the overlap pass, then the writer, the end trace
// lines and the epilogue. It owns the line limit and the run's state.
#pragma once

#include <string>

#include "occlusion/overlap_pass.h"
#include "records/record_filter.h"
#include "records/settings.h"
#include "text/lines.h"
#include "text/text_sink.h"

namespace discveil {

// Runs the pass over the exchange file's text and its count of lines (as
// countOfLinesFor makes it) into `sinks`.
// Returns the number of arc table entries at the end.
int runWholePass(std::string_view text, const TextLines& lines, const Settings& settings,
                 const EngineChoices& choices, Sinks sinks);

// The count of the exchange file's lines that the pass works on: the lines
// kept, but for those the filter only echoes by their first byte, which the
// count passes over. A whole drawing's lines are only counted: a million
// kept lines would take 12 MB, and the filter finds them itself in a few
// milliseconds more of a run that takes seconds.
TextLines countOfLinesFor(const Settings& settings);

// The result of a pass held in memory, for tests, benchmarks and fuzzing.
struct PassOutput {
    std::string workFile;        // lines as the program sees them (LF line ends)
    std::string standardOutput;  // trace lines written to standard output
    int circlesStored = 0;       // arc table entries at the end
};

// Counts the lines of `input` as the driver does (refusing more than
// the line limit is the driver's business) and runs the whole pass on it.
PassOutput runInMemory(const std::string& input, const Settings& settings,
                       const EngineChoices& choices = EngineChoices());

}  // namespace discveil
