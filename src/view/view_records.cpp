/*
 * Walks the text once from front to back and turns the drawable lines into shapes in file order.
 * Circle records share one curve that lives for the whole parse, so the fields a record leaves out
 * come from the records before it, and the order of the lines decides the result. Segments depend
 * on nothing but their own line. Both paths count a record with non-finite values instead of
 * storing it.
 */
#include "view_records.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "records/record_filter.h"
#include "text/field_scan.h"
#include "text/lines.h"

namespace discveil::view {
namespace {

bool isScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool allFinite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

bool beginsLikeCoordinates(char c) {
    return c == ' ' || c == '\t' || c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9');
}

// A "ci" record: the curve it leaves carried over, drawn when its values
// are finite and its radius is not 0 (nothing to draw).
void takeCircle(const std::string& line, int lineNo, Curve& carried, ParsedFile& out) {
    // The scan writes into the carried curve itself, so a record that ends up not drawn still sets
    // the values the next one starts from.
    readCircleFields(line.c_str() + 2, carried);
    const bool closedCircle = replaceByClosedCircle(carried);
    Shape shape;
    shape.kind = Shape::Kind::Curve;
    shape.line = lineNo;
    Curve& c = shape.curve;
    c.x = carried.x;
    c.y = carried.y;
    c.radius = carried.radius;
    bool finite = false;
    if (closedCircle) {
        c.flatness = 1;
        finite = allFinite({c.x, c.y, c.radius});
    } else {
        c.start = carried.start;
        c.end = carried.end;
        c.flatness = carried.flatness;
        c.tilt = carried.tilt;
        // The angles are tested for arcs alone; a closed curve is drawn without them.
        finite = allFinite({c.x, c.y, c.radius, c.flatness, c.tilt}) &&
                 (isClosedRecord(c) || allFinite({c.start, c.end}));
    }
    // Finiteness has to be tested before the radius: NaN != 0 is true, so a NaN radius would
    // otherwise be stored as a shape.
    if (!finite) {
        ++out.nonFinite;
    } else if (c.radius != 0) {
        out.shapes.push_back(shape);
    }
}

// A line segment: exactly four numbers and nothing else.
void takeSegment(const std::string& line, int lineNo, ParsedFile& out) {
    // Room for a fifth number lets "1 2 3 4 5" show up as n = 5 and be turned away.
    double v[5];
    const char* rest = nullptr;
    const int n = scanDoubles(line.c_str(), v, 5, &rest);
    if (n != 4) return;
    while (*rest != '\0' && isScanSpace(*rest)) ++rest;
    if (*rest != '\0') return;
    if (!allFinite({v[0], v[1], v[2], v[3]})) {
        ++out.nonFinite;
        return;
    }
    Shape shape;
    shape.kind = Shape::Kind::Segment;
    shape.line = lineNo;
    shape.segment = Segment{v[0], v[1], v[2], v[3]};
    out.shapes.push_back(shape);
}

}  // namespace

ParsedFile parseRecords(std::string_view text) {
    ParsedFile out;
    Curve carried;  // the circle fields as they carry over from one "ci" record to the next
    std::size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        const std::size_t endPos = (nl == std::string_view::npos) ? text.size() : nl;
        std::string line(text.substr(pos, endPos - pos));
        // A final line feed opens no further line: "a\n" counts 1 line, "a\nb" counts 2.
        pos = (nl == std::string_view::npos) ? text.size() : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t nul = line.find('\0');
        if (nul != std::string::npos) line.resize(nul);

        if (line.size() >= 2 && line[0] == 'c' && line[1] == 'i') {
            ++out.circleRecords;
            takeCircle(line, lineNo, carried, out);
        } else if (!line.empty() && beginsLikeCoordinates(line[0])) {
            takeSegment(line, lineNo, out);
        }
    }
    out.lines = static_cast<std::size_t>(lineNo);
    // Counted in pieces and not taken from lineNo, so a file of few but very long lines can be
    // over the limit.
    out.overLineLimit = countPieces(text, kLineLimit) > kLineLimit;
    return out;
}

}  // namespace discveil::view
