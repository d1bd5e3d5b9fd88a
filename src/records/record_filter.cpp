#include "records/record_filter.h"

#include <cstring>

#include "text/field_scan.h"

namespace discveil {
namespace {

void takeFirstSeen(int& firstSeen, int value) {
    if (firstSeen == kUnsetAttribute) firstSeen = value;
}

// A 3-value record is marked with this flatness until it is routed.
constexpr double kThreeValueMarker = -2;

char at(const Line& line, std::size_t k) { return k < line.text.size() ? line.text[k] : '\0'; }

}  // namespace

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
    Curve& c = intake_.current;
    const char* text = fields(line, 2);
    if (countBlanks(text) == 3) {
        double values[3] = {c.x, c.y, c.radius};
        scanDoubles(text, values, 3);
        c.x = values[0];
        c.y = values[1];
        c.radius = values[2];
        c.flatness = kThreeValueMarker;
    } else {
        double values[7] = {c.x, c.y, c.radius, c.start, c.end, c.flatness, c.tilt};
        scanDoubles(text, values, 7);
        c.x = values[0];
        c.y = values[1];
        c.radius = values[2];
        c.start = values[3];
        c.end = values[4];
        c.flatness = values[5];
        c.tilt = values[6];
    }
    intake_.records += 1;
    const bool echoed = routeCircle(lineIndex);
    if (replaceMode() && echoed) echo(line);
}

// A closed curve goes to the occluder; an arc does not. Returns whether the
// record is echoed in replace mode: an arc, or a curve refused at a limit.
bool RecordFilter::routeCircle(int lineIndex) {
    Curve& c = intake_.current;
    trace_.print(TraceLine::RouteCircle, "###--- CI_PRO()\n");
    if (c.flatness < 0) {  // a NaN flatness is not negative
        c.flatness = 1;
        c.start = 0;
        c.end = 0;
        c.tilt = 0;
        return layClosed(lineIndex, true);
    }
    if (c.start == c.end) return layClosed(lineIndex, false);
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

// The first characters decide: the first of these tests that matches.
void RecordFilter::filterLine(const Line& line, int lineIndex) {
    const char c1 = at(line, 1);
    switch (at(line, 0)) {
        case 'h':
            if (c1 == 'q' && replaceMode()) {
                workFile_.put("hd\n");
                return;
            }
            if (c1 == 's' || c1 == 'c') return;  // dropped in both modes
            break;
        case '#':
        case 'z':
            echo(line);
            return;
        case 'b':
            if (c1 == 'z') {
                echo(line);
                return;
            }
            break;
        case 'c':
            if (c1 == 'n') {
                textStyle(line, at(line, 2));
                return;
            }
            if (c1 == 'i') {
                circle(line, lineIndex);
                return;
            }
            break;
        case 'l':
            if (c1 == 'g' || c1 == 'y' || c1 == 't' || c1 == 'c') {
                attribute(line, c1);
                return;
            }
            break;
        default:
            break;
    }
    if (replaceMode()) echo(line);
}

void RecordFilter::filterAll(std::string_view text, const TextLines& lines, unsigned lineLimit) {
    unsigned lineIndex = 0;
    lines.forEach(text, [&](const Line& line) {
        if (lineIndex >= lineLimit) return false;
        filterLine(line, static_cast<int>(lineIndex));
        const std::size_t length = line.text.size() + (line.ended ? 1 : 0);
        lineIndex += length <= kPieceLength ? 1 : piecesOf(length);
        return true;
    });
}

}  // namespace discveil
