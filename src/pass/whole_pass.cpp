#include "pass/whole_pass.h"

#include <memory>

#include "occlusion/arc_table.h"
#include "pass/writer.h"
#include "records/attributes.h"
#include "records/record_filter.h"
#include "text/trace.h"

namespace discveil {
namespace {

void traceEndOfPass(Trace& trace, unsigned lineCount) {
    const int count = static_cast<int>(lineCount);
    trace.print(TraceLine::PassEndConsole,
                "# ------------------ main() Pattern1 end file closing ------------------ \n"
                "# jd_xmax= %d stepcnt= %d \n",
                count, 0);
    trace.print(TraceLine::PassEndWorkFile,
                "# ------------------ main() Pattern1 end file closing ------------------ \n"
                "#    jd_xmax= %d stepcnt= %d \n",
                count, 0);
}

// The state one run works on, owned by the pass.
struct RunState {
    Attributes attributes;
    CircleIntake intake;
    ArcTable table;
};

}  // namespace

int runWholePass(std::string_view text, const TextLines& lines, const Settings& settings,
                 const EngineChoices& choices, Sinks sinks) {
    auto state = std::make_unique<RunState>();
    Trace trace(settings.traceLevel, sinks);
    const Intake intake = settings.wholeDrawing ? Intake::WholeDrawing : Intake::Limited;
    OverlapPass overlap(state->table, choices, sinks.workFile, trace, intake);
    RecordFilter filter(settings, state->attributes, state->intake, overlap, sinks.workFile, trace);
    filter.filterAll(text, lines);
    writeVisibleArcs(state->table, settings, state->attributes, sinks.workFile, trace);
    traceEndOfPass(trace, lines.pieces());
    writeAttributeEpilogue(state->attributes, sinks.workFile);
    return state->table.count;
}

TextLines countOfLinesFor(const Settings& settings) {
    return TextLines(lineLimitOf(settings),
                     settings.wholeDrawing ? LineEnds::Counted : LineEnds::Kept,
                     RecordFilter::onlyEchoedByTheFirstByte(settings));
}

PassOutput runInMemory(const std::string& input, const Settings& settings,
                       const EngineChoices& choices) {
    StringSink work;
    StringSink out;
    TextLines lines = countOfLinesFor(settings);
    lines.index(input);
    PassOutput output;
    output.circlesStored = runWholePass(input, lines, settings, choices, {work, out});
    output.workFile = std::move(work.text);
    output.standardOutput = std::move(out.text);
    return output;
}

}  // namespace discveil
