// An overlap pass on a fresh table, driven as circle intake drives it.
#pragma once

#include "occlusion/overlap_pass.h"
#include "text/text_sink.h"
#include "text/trace.h"

namespace discveil {

struct Laying {
    explicit Laying(int traceLevel = 0, EngineChoices engineChoices = EngineChoices())
        : choices(engineChoices),
          trace(traceLevel, {work, out}),
          pass(table, choices, work, trace) {}
    Laying(const Laying&) = delete;
    Laying& operator=(const Laying&) = delete;

    // Lays a closed curve, counting its record as circle intake does.
    bool lay(double x, double y, double r, double flatness = 1, double tilt = 0,
             int lineIndex = 0) {
        circleRecords += 1;
        return pass.lay(Curve{x, y, r, flatness, tilt}, {lineIndex, circleRecords, true});
    }

    StringSink work;
    StringSink out;
    ArcTable table;
    EngineChoices choices;
    Trace trace;
    OverlapPass pass;
    int circleRecords = 0;
};

// The engine as it cut before every cut was checked: the search's own cuts
// and the retry's.
inline EngineChoices uncheckedCuts() {
    EngineChoices choices;
    choices.checkCuts = false;
    return choices;
}

// The search's own cuts alone.
inline EngineChoices searchOnly() {
    EngineChoices choices;
    choices.checkCuts = false;
    choices.retryMissedCrossings = false;
    return choices;
}

}  // namespace discveil
