#include "records/record_filter.h"

#include <cstring>

#include "text/field_scan.h"
#include "text/line_feeds.h"

namespace discveil {
namespace {

void takeFirstSeen(int& firstSeen, int value) {
    if (firstSeen == kUnsetAttribute) firstSeen = value;
}

// A 3-value record is marked with this flatness until it is replaced by
// its closed circle.
constexpr double kThreeValueMarker = -2;

char at(const Line& line, std::size_t k) { return k < line.text.size() ? line.text[k] : '\0'; }

}  // namespace

void readCircleFields(const char* fields, Curve& c) {
    if (countBlanks(fields) == 3) {
        double values[3] = {c.x, c.y, c.radius};
        scanDoubles(fields, values, 3);
        c.x = values[0];
        c.y = values[1];
        c.radius = values[2];
        c.flatness = kThreeValueMarker;
        return;
    }
    double values[7] = {c.x, c.y, c.radius, c.start, c.end, c.flatness, c.tilt};
    scanDoubles(fields, values, 7);
    c.x = values[0];
    c.y = values[1];
    c.radius = values[2];
    c.start = values[3];
    c.end = values[4];
    c.flatness = values[5];
    c.tilt = values[6];
}

bool replaceByClosedCircle(Curve& c) {
    if (!(c.flatness < 0)) return false;
    c.flatness = 1;
    c.start = 0;
    c.end = 0;
    c.tilt = 0;
    return true;
}

int countBlanks(const char* text) {
    int blanks = 0;
    const char* p = text;
    while (*p != '\0') {
        if (*p == ' ') ++blanks;
        ++p;
        if (*p == '\r' || *p == '\n') break;
    }
    return blanks;
}

// Writes a line as it was read. A last line without a line end gets one:
// the records written after it must start on a line of their own.
void RecordFilter::echo(const Line& line) {
    workFile_.writeLine(line.text.data(), line.text.size());
}

const char* RecordFilter::fields(const Line& line, std::size_t from) {
    const std::string_view rest = from < line.text.size() ? line.text.substr(from) : "";
    if (rest.size() < sizeof fieldBuffer_) {
        std::memcpy(fieldBuffer_, rest.data(), rest.size());
        fieldBuffer_[rest.size()] = '\0';
        return fieldBuffer_;
    }
    longFields_.assign(rest.data(), rest.size());
    return longFields_.c_str();
}

void RecordFilter::textStyle(const Line& line, char third) {
    AttributeValues& last = attributes_.last;
    AttributeValues& firstSeen = attributes_.firstSeen;
    if (replaceMode()) echo(line);
    if (third == '0') {
        last.textStyle = 0;
        double values[3] = {last.textWidth, last.textHeight, last.textSpacing};
        const char* rest = nullptr;
        const int scanned = scanDoubles(fields(line, 3), values, 3, &rest);
        last.textWidth = values[0];
        last.textHeight = values[1];
        last.textSpacing = values[2];
        if (scanned == 3) scanDecimal(rest, last.textColour);
        if (firstSeen.textStyle == kUnsetAttribute) {
            firstSeen.textStyle = 0;
            firstSeen.textWidth = last.textWidth;
            firstSeen.textHeight = last.textHeight;
            firstSeen.textSpacing = last.textSpacing;
            firstSeen.textColour = last.textColour;
        }
    } else {
        scanDecimal(fields(line, 2), last.textStyle);
        takeFirstSeen(firstSeen.textStyle, last.textStyle);
    }
}

void RecordFilter::attribute(const Line& line, char second) {
    AttributeValues& last = attributes_.last;
    AttributeValues& firstSeen = attributes_.firstSeen;
    CurveAttributes& inForce = attributes_.inForce;
    const char* text = fields(line, 2);
    switch (second) {
        case 'g':
            scanHex(text, last.group);
            takeFirstSeen(firstSeen.group, last.group);
            inForce.group = last.group;
            inForce.set |= CurveAttributes::kGroup;
            break;
        case 'y':
            scanHex(text, last.layer);
            takeFirstSeen(firstSeen.layer, last.layer);
            inForce.layer = last.layer;
            inForce.set |= CurveAttributes::kLayer;
            break;
        case 't':
            scanDecimal(text, last.lineType);
            takeFirstSeen(firstSeen.lineType, last.lineType);
            inForce.lineType = last.lineType;
            inForce.set |= CurveAttributes::kLineType;
            break;
        default:
            scanDecimal(text, last.colour);
            takeFirstSeen(firstSeen.colour, last.colour);
            inForce.colour = last.colour;
            inForce.set |= CurveAttributes::kColour;
            break;
    }
    attributes_.changedSinceLastCurve = true;
    if (replaceMode()) echo(line);
}

void RecordFilter::circle(const Line& line, int lineIndex) {
    readCircleFields(fields(line, 2), intake_.current);
    intake_.records += 1;
    const bool echoed = routeCircle(lineIndex);
    if (replaceMode() && echoed) echo(line);
}

// A closed curve goes to the occluder; an arc does not. Returns whether the
// record is echoed in replace mode: an arc, or a curve refused at a limit.
bool RecordFilter::routeCircle(int lineIndex) {
    trace_.print(TraceLine::RouteCircle, "###--- CI_PRO()\n");
    if (replaceByClosedCircle(intake_.current)) return layClosed(lineIndex, true);
    if (isClosedRecord(intake_.current)) return layClosed(lineIndex, false);
    return true;
}

bool RecordFilter::layClosed(int lineIndex, bool flatnessReplaced) {
    // The first closed curve of a run is always taken: the colour and line
    // type current now are the headers' when they come from the first circle.
    if (!intake_.firstLaid) {
        intake_.firstLaid = true;
        attributes_.colourAtFirstCircle = attributes_.last.colour;
        attributes_.lineTypeAtFirstCircle = attributes_.last.lineType;
    }
    if (attributes_.changedSinceLastCurve) {
        attributes_.ofCurves.push_back(attributes_.inForce);
        attributes_.changedSinceLastCurve = false;
    }
    intake_.current.attributeSet = static_cast<int>(attributes_.ofCurves.size()) - 1;
    const CircleRecord record{lineIndex, intake_.records, flatnessReplaced};
    return !occluder_.lay(intake_.current, record);
}

// What the first two characters make of a line: the first of these tests
// that matches.
RecordFilter::Handling RecordFilter::handlingOf(char first, char second) {
    switch (first) {
        case 'h':
            if (second == 'q') return Handling::FirstHeader;
            if (second == 's' || second == 'c') return Handling::Dropped;
            break;
        case '#':
        case 'z':
            return Handling::Echoed;
        case 'b':
            if (second == 'z') return Handling::Echoed;
            break;
        case 'c':
            if (second == 'n') return Handling::TextStyle;
            if (second == 'i') return Handling::Circle;
            break;
        case 'l':
            if (second == 'g' || second == 'y' || second == 't' || second == 'c')
                return Handling::Attribute;
            break;
        default:
            break;
    }
    return Handling::Other;
}

void RecordFilter::filterLine(const Line& line, int lineIndex) {
    switch (handlingOf(at(line, 0), at(line, 1))) {
        case Handling::FirstHeader:
            // Rewritten in replace mode, dropped in offset mode.
            if (replaceMode()) workFile_.put("hd\n");
            return;
        case Handling::Dropped:  // in both modes
            return;
        case Handling::Echoed:
            echo(line);
            return;
        case Handling::TextStyle:
            textStyle(line, at(line, 2));
            return;
        case Handling::Circle:
            circle(line, lineIndex);
            return;
        case Handling::Attribute:
            attribute(line, at(line, 1));
            return;
        case Handling::Other:
            if (replaceMode()) echo(line);
            return;
    }
}

bool RecordFilter::onlyEchoed(const Line& line) const {
    const Handling handling = handlingOf(at(line, 0), at(line, 1));
    return handling == Handling::Echoed || (handling == Handling::Other && replaceMode());
}

namespace {

// Only the first characters that handlingOf tests a second character for
// need the second; for the rest the first decides alone.
bool asksTheSecond(char first) {
    return first == 'h' || first == 'b' || first == 'c' || first == 'l';
}

}  // namespace

PassOver RecordFilter::onlyEchoedByTheFirstByte(const Settings& settings) {
    const bool replace = settings.mode == OutputMode::Replace;
    PassOver lines;
    for (int c = 0; c < 256; ++c) {
        const char first = static_cast<char>(c);
        const Handling handling = handlingOf(first, '\0');
        lines.byFirst[c] = !asksTheSecond(first) && (handling == Handling::Echoed ||
                                                     (handling == Handling::Other && replace));
    }
    return lines;
}

bool RecordFilter::passesOverOnlyEchoed(const PassOver& passOver) const {
    const PassOver echoed = onlyEchoedByTheFirstByte(settings_);
    for (int c = 0; c < 256; ++c) {
        if (passOver.byFirst[c] && !echoed.byFirst[c]) return false;
    }
    return true;
}

// Where a pass over the lines stands: the lines in [runStart, start) are
// still to be echoed, as one run, and lineIndex pieces have gone by.
struct RecordFilter::Walk {
    const char* base;
    std::size_t start = 0;     // where the next line begins
    std::size_t runStart = 0;  // the lines in [runStart, start) are still to be echoed
    unsigned long long lineIndex = 0;
};

void RecordFilter::writeRun(Walk& w) {
    if (w.start > w.runStart) workFile_.writeCrLfLines(w.base + w.runStart, w.start - w.runStart);
}

// Any line, from w.start to its line feed at `end` (or the end of the text):
// echoed with the run, or handled after it.
void RecordFilter::handle(Walk& w, std::size_t end, bool ended) {
    const char* const base = w.base;
    std::size_t textEnd = end;
    if (ended && end > w.start && base[end - 1] == '\r') --textEnd;
    const Line line{std::string_view(base + w.start, textEnd - w.start), ended};
    const std::size_t next = ended ? end + 1 : end;
    if (!(textEnd < end && onlyEchoed(line))) {
        writeRun(w);
        filterLine(line, static_cast<int>(w.lineIndex));
        w.runStart = next;
    }
    const std::size_t length = textEnd - w.start + (ended ? 1 : 0);
    w.lineIndex += length <= kPieceLength ? 1 : piecesOf(length);
    w.start = next;
}

// One walk over the lines the count kept: each line classified, and the
// lines that are only echoed, as long as they end in CR LF, left where they
// stand and written as one run of bytes once a line of another kind (or the
// end) comes. The lines the count passed over are such lines: they join the
// run as they are. The others go through filterLine, each after the run
// before it, so that everything is written in the order of the lines.
void RecordFilter::filterAll(std::string_view text, const TextLines& lines) {
    if (!lines.keepsLines() || !passesOverOnlyEchoed(lines.passOver())) {
        // Counted without the lines, or for other rules (the lines passed
        // over may not be echoed): the filter finds the lines itself.
        filterAll(text, lines.limit());
        return;
    }
    const char* const base = text.data();
    const unsigned lineLimit = lines.limit();
    Walk w{base};
    // The lines passed over up to `end`, one piece each, up to `pieces`:
    // they join the run, as far as the limit lets them. False at the limit.
    auto passOver = [&](std::size_t end, unsigned long long pieces) {
        if (pieces <= lineLimit) {
            w.start = end;
            w.lineIndex = pieces;
            return w.lineIndex < lineLimit;
        }
        while (w.lineIndex < lineLimit) {
            const void* feed = std::memchr(base + w.start, '\n', end - w.start);
            if (feed == nullptr) break;  // the bytes changed under the count
            w.start = static_cast<std::size_t>(static_cast<const char*>(feed) - base) + 1;
            ++w.lineIndex;
        }
        return false;
    };
    const KeptLine* const kept = lines.kept();
    const std::size_t keptCount = lines.keptCount();
    bool goOn = lineLimit > 0;
    for (std::size_t k = 0; k < keptCount && goOn; ++k) {
        const KeptLine line = kept[k];
        if (!passOver(line.start, line.pieceIndex)) {
            goOn = false;
            break;
        }
        if (lines.lastUnended() && k + 1 == keptCount) {
            // A last line without a line feed counts its whole pieces
            // already: past the limit with them it is not taken in, as the
            // count does not take it.
            if (w.lineIndex + (text.size() - w.start) / kPieceLength <= lineLimit)
                handle(w, text.size(), false);
            goOn = false;
            break;
        }
        // A line of one piece, ended by CR LF, that the first two bytes
        // make only echoed joins the run (those the first byte makes so
        // were passed over).
        const std::size_t length = line.end - w.start;  // its CR included
        if (length - 1 < kPieceLength && base[line.end - 1] == '\r' &&
            asksTheSecond(base[w.start]) &&
            onlyEchoed(Line{std::string_view(base + w.start, length - 1), true})) {
            ++w.lineIndex;
            w.start = line.end + 1;
        } else {
            handle(w, line.end, true);
        }
        goOn = w.lineIndex < lineLimit;
    }
    if (goOn) passOver(lines.endOfEnded(), lines.piecesOfEnded());
    writeRun(w);
}

namespace {

// What the first character alone says of whether a line is only echoed.
enum class EchoVerdict : unsigned char { Never, Always, AskTheSecond };

}  // namespace

// One scan over the text: each line end found, each line classified, and
// the lines that are only echoed, as long as they end in CR LF, left where
// they stand and written as one run of bytes, as in the walk over the lines
// a count kept.
void RecordFilter::filterAll(std::string_view text, unsigned lineLimit) {
    const PassOver echoedByFirst = onlyEchoedByTheFirstByte(settings_);
    EchoVerdict byFirst[256];
    for (int c = 0; c < 256; ++c) {
        byFirst[c] = asksTheSecond(static_cast<char>(c)) ? EchoVerdict::AskTheSecond
                     : echoedByFirst.byFirst[c]          ? EchoVerdict::Always
                                                         : EchoVerdict::Never;
    }
    const char* const base = text.data();
    Walk w{base};
    forEachLineFeed(
        text, 0,
        [&](std::size_t feed) {
            if (w.lineIndex >= lineLimit) return;
            // The most common line first: one piece, ended by CR LF, only
            // echoed; it joins the run.
            const std::size_t length = feed - w.start;  // its CR included
            if (length - 1 < kPieceLength && base[feed - 1] == '\r') {
                const EchoVerdict verdict = byFirst[static_cast<unsigned char>(base[w.start])];
                if (verdict == EchoVerdict::Always ||
                    (verdict == EchoVerdict::AskTheSecond &&
                     onlyEchoed(Line{std::string_view(base + w.start, length - 1), true}))) {
                    ++w.lineIndex;
                    w.start = feed + 1;
                    return;
                }
            }
            handle(w, feed, true);
        },
        [&] { return w.lineIndex < lineLimit; });
    // A last line without a line feed counts its whole pieces already: past
    // the limit with them it is not taken in, as the count does not take it.
    const std::size_t rest = text.size() - w.start;
    if (rest > 0 && w.lineIndex < lineLimit && w.lineIndex + rest / kPieceLength <= lineLimit)
        handle(w, text.size(), false);
    writeRun(w);
}

}  // namespace discveil
