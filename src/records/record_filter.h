// The single pass over the exchange file: echo, rewrite, drop or interpret
// every record, keep the attributes, and hand closed curves to the
// occlusion engine.
#pragma once

#include <string>

#include "records/attributes.h"
#include "records/curve.h"
#include "records/occluder.h"
#include "records/settings.h"
#include "text/lines.h"
#include "text/text_sink.h"
#include "text/trace.h"

namespace discveil {

// The exchange file may hold at most this many lines (254-character pieces),
// a whole drawing (--all) the second; the filter reads no further, the
// driver refuses a longer file.
inline constexpr unsigned kLineLimit = 50000;
inline constexpr unsigned kWholeDrawingLineLimit = 1000000;

inline unsigned lineLimitOf(const Settings& settings) {
    return settings.wholeDrawing ? kWholeDrawingLineLimit : kLineLimit;
}

// Blanks in text, counted up to the string end or, from the second
// character on, up to a CR or LF.
int countBlanks(const char* text);

// The rules of a "ci" record, for the filter and for every reader that must
// see a file as the filter does:
//
// Reads the fields of a record, `fields` from its 3rd character, into the
// curve carried over from the previous record: exactly 3 blanks select the
// 3-value form (centre x, centre y, radius), any other count the 7-value form
// (centre x, centre y, radius, start, end, flatness, tilt). The numbers are
// scanned in order, the first that does not parse ends the scan, and the
// fields it did not reach keep their values.
void readCircleFields(const char* fields, Curve& carried);
// A 3-value record, or one with a negative flatness (a NaN flatness is not
// negative), is a closed circle of flatness 1 with start, end and tilt 0,
// values that carry over to the next record. Makes it so; returns whether
// it did.
bool replaceByClosedCircle(Curve& carried);
// A record's curve whose start equals its end is the whole closed curve.
inline bool isClosedRecord(const Curve& c) { return c.start == c.end; }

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

    // Handles one line read at lineIndex (counted in pieces).
    void filterLine(const Line& line, int lineIndex);

    // Handles the lines of `text` until its end or until the limit of
    // pieces of `lines` (a count of the same text) have been handled. Where
    // the count kept its lines, the filter walks them, echoing the lines it
    // passed over as they stand; a count that kept none, or passed over
    // lines the filter does not only echo, is not used: the filter scans
    // the text itself, as the next one does.
    void filterAll(std::string_view text, const TextLines& lines);
    // The same, scanning the text for its lines.
    void filterAll(std::string_view text, unsigned lineLimit = kLineLimit);

    // The lines that the filter with these settings only echoes, by their
    // first byte alone: a count that passes over them (and keeps the
    // others) lets filterAll echo them without a look.
    static PassOver onlyEchoedByTheFirstByte(const Settings& settings);

  private:
    enum class Handling { FirstHeader, Dropped, Echoed, TextStyle, Circle, Attribute, Other };
    static Handling handlingOf(char first, char second);
    struct Walk;
    void writeRun(Walk& w);
    void handle(Walk& w, std::size_t end, bool ended);
    // Whether every line a count passes over by this table is only echoed.
    bool passesOverOnlyEchoed(const PassOver& passOver) const;
    // Whether all the filter does with the line is to echo it.
    bool onlyEchoed(const Line& line) const;

    void echo(const Line& line);
    // The line's characters from `from` on, as the C string field scanning reads.
    const char* fields(const Line& line, std::size_t from);
    void textStyle(const Line& line, char third);
    void attribute(const Line& line, char second);
    void circle(const Line& line, int lineIndex);
    bool routeCircle(int lineIndex);
    bool layClosed(int lineIndex, bool flatnessReplaced);
    bool replaceMode() const { return settings_.mode == OutputMode::Replace; }

    const Settings& settings_;
    Attributes& attributes_;
    CircleIntake& intake_;
    Occluder& occluder_;
    TextSink& workFile_;
    Trace& trace_;
    // A parsed record's characters, NUL-terminated: in the buffer when they
    // fit, in the string otherwise.
    char fieldBuffer_[256];
    std::string longFields_;
};

}  // namespace discveil
