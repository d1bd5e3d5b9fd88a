// One whole pass over the records of an exchange file, without files: the
// record filter, the writer, the end trace lines and the epilogue.
#pragma once

#include <string>

#include "records/line_reader.h"
#include "records/run_state.h"

namespace discveil {

// The exchange file may hold at most this many lines (254-character pieces).
inline constexpr unsigned kLineLimit = 50000;

// Runs the pass over `input` into the run's sinks. `lineCount` is the
// exchange file's line count, shown in the end trace lines. Returns false
// when reading failed.
bool runWholePass(Run& run, LineReader& input, unsigned lineCount);

// The result of a pass held in memory, for tests, benchmarks and fuzzing.
struct PassOutput {
    std::string workFile;        // lines as the program sees them (LF line ends)
    std::string standardOutput;  // trace lines written to standard output
    int circlesStored = 0;       // iCA at the end
};

// Counts the lines of `input` as the driver does (refusing more than
// kLineLimit is the driver's business) and runs the whole pass on it.
// The retry and the check of every cut are always on in the program; tests
// turn them off to compare with the search's own cuts.
PassOutput runInMemory(const std::string& input, const Settings& settings,
                       bool retryMissedCrossings = true, bool checkCuts = true);

}  // namespace discveil
