#include "records/record_filter.h"

#include "text/field_scan.h"

namespace discveil {
namespace {

void takeFirstSeen(int& firstSeen, int value) {
    if (firstSeen == kUnsetAttribute) firstSeen = value;
}

// A 3-value record is marked with this flatness until it is routed.
constexpr double kThreeValueMarker = -2;

char at(const std::string& line, std::size_t k) { return k < line.size() ? line[k] : '\0'; }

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
void RecordFilter::echo(const std::string& line) {
    workFile_.write(line.data(), line.size());
    if (line.empty() || line.back() != '\n') workFile_.put("\n");
}

void RecordFilter::textStyle(const std::string& line, char third) {
    AttributeValues& last = attributes_.last;
    AttributeValues& firstSeen = attributes_.firstSeen;
    if (replaceMode()) echo(line);
    if (third == '0') {
        last.textStyle = 0;
        double values[3] = {last.textWidth, last.textHeight, last.textSpacing};
        const char* rest = nullptr;
        const int scanned = scanDoubles(line.c_str() + 3, values, 3, &rest);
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
        scanDecimal(line.c_str() + 2, last.textStyle);
        takeFirstSeen(firstSeen.textStyle, last.textStyle);
    }
}

void RecordFilter::attribute(const std::string& line, char second) {
    AttributeValues& last = attributes_.last;
    AttributeValues& firstSeen = attributes_.firstSeen;
    const char* fields = line.c_str() + 2;
    switch (second) {
        case 'g':
            scanHex(fields, last.group);
            takeFirstSeen(firstSeen.group, last.group);
            break;
        case 'y':
            scanHex(fields, last.layer);
            takeFirstSeen(firstSeen.layer, last.layer);
            break;
        case 't':
            scanDecimal(fields, last.lineType);
            takeFirstSeen(firstSeen.lineType, last.lineType);
            break;
        default:
            scanDecimal(fields, last.colour);
            takeFirstSeen(firstSeen.colour, last.colour);
            break;
    }
    if (replaceMode()) echo(line);
}

void RecordFilter::circle(const std::string& line, int lineIndex) {
    Curve& c = intake_.current;
    const char* fields = line.c_str() + 2;
    if (countBlanks(fields) == 3) {
        double values[3] = {c.x, c.y, c.radius};
        scanDoubles(fields, values, 3);
        c.x = values[0];
        c.y = values[1];
        c.radius = values[2];
        c.flatness = kThreeValueMarker;
    } else {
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
    const CircleRecord record{lineIndex, intake_.records, flatnessReplaced};
    return !occluder_.lay(intake_.current, record);
}

void RecordFilter::filterLine(const std::string& line, int lineIndex) {
    const char c0 = at(line, 0);
    const char c1 = at(line, 1);
    const char c2 = at(line, 2);
    if (c0 == 'h' && c1 == 'q' && replaceMode()) {
        workFile_.put("hd\n");
    } else if (c0 == 'h' && (c1 == 's' || c1 == 'c')) {
        // dropped in both modes
    } else if (c0 == '#' || c0 == 'z' || (c0 == 'b' && c1 == 'z')) {
        echo(line);
    } else if (c0 == 'c' && c1 == 'n') {
        textStyle(line, c2);
    } else if (c0 == 'c' && c1 == 'i') {
        circle(line, lineIndex);
    } else if (c0 == 'l' && (c1 == 'g' || c1 == 'y' || c1 == 't' || c1 == 'c')) {
        attribute(line, c1);
    } else if (replaceMode()) {
        echo(line);
    }
}

bool RecordFilter::filterAll(LineReader& input, unsigned lineLimit) {
    std::string line;
    unsigned lineIndex = 0;
    while (lineIndex < lineLimit && input.next(line)) {
        filterLine(line, static_cast<int>(lineIndex));
        lineIndex += piecesOf(line.size());
    }
    return !input.failed();
}

}  // namespace discveil
