/*
 * Runs record filter, arc writer, end trace and attribute epilogue in that order over one shared
 * Run, so the closing lines follow the arc records in the work text. The in-memory form goes
 * through its input twice, first to count lines and then to filter, and hands back the text of
 * both sinks.
 */
#include "output/whole_pass.h"

#include <memory>

#include "output/envelope_writer.h"
#include "records/record_filter.h"

namespace discveil {
namespace {

// Level 2 sends the lines to `out`, level 1 to `fpw`; at other levels nothing is written.
void writeEndTrace(Run& run, unsigned lineCount) {
    const int isTest = run.settings.isTest;
    const int count = static_cast<int>(lineCount);
    if (isTest == 2) {
        run.sinks.out.put(
            "# ------------------ main() Pattern1 end file closing ------------------ \n");
        run.sinks.out.print("# jd_xmax= %d stepcnt= %d \n", count, 0);
    }
    if (isTest == 1) {
        run.sinks.fpw.put(
            "# ------------------ main() Pattern1 end file closing ------------------ \n");
        run.sinks.fpw.print("#    jd_xmax= %d stepcnt= %d \n", count, 0);
    }
}

}  // namespace

// A failed read does not cut the pass short: entries stored so far and the epilogue are still
// written, and the failure is reported last.
bool runWholePass(Run& run, LineReader& input, unsigned lineCount) {
    const bool readOk = JW_PATTERN_HD_Ci(run, input, kLineLimit);
    CIE_ENV_OUT(run);
    writeEndTrace(run, lineCount);
    IniZokusei(run);
    return readOk;
}

PassOutput runInMemory(const std::string& input, const Settings& settings,
                       bool retryMissedCrossings, bool checkCuts) {
    StringSink work;
    StringSink out;
    auto run = std::make_unique<Run>(work, out);
    run->settings = settings;
    run->retryMissedCrossings = retryMissedCrossings;
    run->checkCuts = checkCuts;

    // Counting uses up its own source, so the pass below gets a fresh one starting at the first
    // byte.
    MemorySource counting(input);
    bool failed = false;
    const unsigned lineCount = countPieces(counting, kLineLimit, failed);
    MemorySource source(input);
    auto reader = std::make_unique<LineReader>(source);
    runWholePass(*run, *reader, lineCount);

    PassOutput output;
    output.workFile = std::move(work.text);
    output.standardOutput = std::move(out.text);
    // Entries marked in iCDEL still count here, so this can exceed the number of ci records
    // written.
    output.circlesStored = run->table.iCA;
    return output;
}

}  // namespace discveil
