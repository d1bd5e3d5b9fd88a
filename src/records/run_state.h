// Everything one run works on, owned by the run and passed by reference.
#pragma once

#include "occlusion/arc_table.h"
#include "records/attributes.h"
#include "records/settings.h"
#include "records/text_sink.h"

namespace discveil {

struct Run {
    Run(TextSink& workFile, TextSink& standardOutput) : sinks{workFile, standardOutput} {}

    Settings settings;
    Attributes attributes;
    ArcTable table;
    CurrentCircle circle;
    StoredCopy stored;
    Sinks sinks;
    // Second attempt at a crossed pair that the numeric search could not cut.
    // Always on in the program; tests turn it off to compare with the plain path.
    bool retryMissedCrossings = true;
    // Judges every planned cut against the exact crossings of the pair and
    // replaces one that is plainly wrong. Always on in the program; tests
    // turn it off to compare with the search's own cuts.
    bool checkCuts = true;
};

}  // namespace discveil
