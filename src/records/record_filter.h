// The single pass over the exchange file: echo, rewrite, drop or interpret
// every record, keep the attributes, and hand closed curves to the
// occlusion engine.
#pragma once

#include <string>

#include "records/attributes.h"
#include "records/curve.h"
#include "records/occluder.h"
#include "records/settings.h"
#include "text/line_reader.h"
#include "text/text_sink.h"
#include "text/trace.h"

namespace discveil {

// Blanks in text, counted up to the string end or, from the second
// character on, up to a CR or LF.
int countBlanks(const char* text);

// The circle records read so far: the current curve, whose fields carry
// over from one record to the next, and how many records there were.
struct CircleIntake {
    Curve current;
    int records = 0;         // every "ci" record, arcs included
    bool firstLaid = false;  // whether a closed curve has gone to the occluder
};

// The filter over the parts of a run it works on.
class RecordFilter {
  public:
    RecordFilter(const Settings& settings, Attributes& attributes, CircleIntake& intake,
                 Occluder& occluder, TextSink& workFile, Trace& trace)
        : settings_(settings),
          attributes_(attributes),
          intake_(intake),
          occluder_(occluder),
          workFile_(workFile),
          trace_(trace) {}

    // Handles one line (its line feed included, if it has one) read at
    // lineIndex (counted in pieces).
    void filterLine(const std::string& line, int lineIndex);

    // Reads lines until the end of the input or until lineLimit pieces have
    // been handled. Returns false on a read error.
    bool filterAll(LineReader& input, unsigned lineLimit);

  private:
    void echo(const std::string& line);
    void textStyle(const std::string& line, char third);
    void attribute(const std::string& line, char second);
    void circle(const std::string& line, int lineIndex);
    bool routeCircle(int lineIndex);
    bool layClosed(int lineIndex, bool flatnessReplaced);
    bool replaceMode() const { return settings_.mode == OutputMode::Replace; }

    const Settings& settings_;
    Attributes& attributes_;
    CircleIntake& intake_;
    Occluder& occluder_;
    TextSink& workFile_;
    Trace& trace_;
};

}  // namespace discveil
