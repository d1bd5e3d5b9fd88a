/*
 * Takes a drawing's text through filtering, laying, writing, the end trace lines and the epilogue,
 * in that order on both of its paths. On the single-table path the filter hands curves to the
 * overlap pass while it reads. On the grouped path it only stores them, and laying starts once the
 * whole text is read. Both paths share the attributes, which reading must fill before the writer
 * and the epilogue use them.
 */
#include "pass/whole_pass.h"

#include <memory>

#include "occlusion/arc_table.h"
#include "pass/grouped_lay.h"
#include "pass/writer.h"
#include "records/attributes.h"
#include "records/record_filter.h"
#include "text/trace.h"

namespace discveil {
namespace {

void traceEndOfPass(Trace& trace, unsigned lineCount) {
    // The formats below print with %d, which takes a signed int.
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

// Whether the run lays a whole drawing in groups on worker threads: only
// at trace level 0, where laying writes nothing, so that reading every
// curve before laying any changes no byte; trace lines come in the order of
// one table's passes, laid on one thread.
bool laysInGroups(const Settings& settings, int threads) {
    return settings.wholeDrawing && settings.traceLevel == 0 && threads > 1;
}

}  // namespace

int runWholePass(std::string_view text, const TextLines& lines, const Settings& settings,
                 const EngineChoices& choices, Sinks sinks) {
    auto state = std::make_unique<RunState>();
    Trace trace(settings.traceLevel, sinks);
    // Outside whole-drawing mode the thread setting is ignored. Within it, a pinned 1 keeps the
    // single-table path, while 0 takes the machine's count, held between 1 and 16.
    const int threads = settings.wholeDrawing ? threadsToUse(settings.threads) : 1;
    if (laysInGroups(settings, threads)) {
        // Must outlive the lay below, which keeps a reference to it and reads lone curves' shapes
        // from its store while writing.
        DrawingCurves curves;
        RecordFilter filter(settings, state->attributes, state->intake, curves, sinks.workFile,
                            trace);
        // On this path the line index serves only for the piece count in the end trace lines.
        filter.filterAll(text, lineLimitOf(settings));
        const GroupedLay laid(curves, threads, choices);
        writeVisibleArcs(laid, settings, state->attributes, sinks.workFile, trace);
        traceEndOfPass(trace, lines.pieces());
        writeAttributeEpilogue(state->attributes, sinks.workFile);
        // Counts a curve alone in its group as one entry, so the result matches the single table's
        // count.
        return laid.entries();
    }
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
    // The pass reads this index, so it has to be built first and from the same text.
    lines.index(input);
    PassOutput output;
    output.circlesStored = runWholePass(input, lines, settings, choices, {work, out});
    output.workFile = std::move(work.text);
    output.standardOutput = std::move(out.text);
    return output;
}

}  // namespace discveil
