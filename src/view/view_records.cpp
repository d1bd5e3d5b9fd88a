/*
 * Turns the text of an exchange file into the list of shapes the preview draws, in one pass over
 * its lines. Each line loses its line end and is cut at a NUL byte, then its first characters
 * decide between a circle record, a possible segment and a line to skip. Circle records share one
 * piece of state, the fields carried from one to the next, so they must be read in file order.
 * Segments neither read nor change that state.
 */
#include "view_records.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "records/record_filter.h"
#include "text/field_scan.h"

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

}  // namespace

ParsedFile parseRecords(std::string_view text) {
    ParsedFile out;
    Curve st;  // the circle fields as they carry over from one "ci" record to the next
    std::size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        const std::size_t endPos = (nl == std::string_view::npos) ? text.size() : nl;
        std::string line(text.substr(pos, endPos - pos));
        pos = (nl == std::string_view::npos) ? text.size() : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t nul = line.find('\0');
        if (nul != std::string::npos) line.resize(nul);

        if (line.size() >= 2 && line[0] == 'c' && line[1] == 'i') {
            ++out.circleRecords;
            const std::string fields = line.substr(2);
            const bool threeValues = countBlanks(fields.c_str()) == 3;
            // Seeding the array with the carried values is what lets a short record inherit. After
            // "ci 1 2 3 10 90 0.5 0", the record "ci 5" has one blank, takes the 7-value form and
            // changes only x.
            double v[7] = {st.x, st.y, st.radius, st.start, st.end, st.flatness, st.tilt};
            scanDoubles(fields.c_str(), v, threeValues ? 3 : 7);
            st.x = v[0];
            st.y = v[1];
            st.radius = v[2];
            if (!threeValues) {
                st.start = v[3];
                st.end = v[4];
                st.flatness = v[5];
                st.tilt = v[6];
            }
            Shape shape;
            shape.kind = Shape::Kind::Curve;
            shape.line = lineNo;
            Curve& c = shape.curve;
            c.x = st.x;
            c.y = st.y;
            c.radius = st.radius;
            bool finite = false;
            if (threeValues || st.flatness < 0) {
                // A closed circle; what it leaves behind is flatness 1 and
                // zero angles and tilt.
                st.flatness = 1;
                st.start = 0;
                st.end = 0;
                st.tilt = 0;
                c.flatness = 1;
                finite = allFinite({c.x, c.y, c.radius});
            } else {
                c.start = st.start;
                c.end = st.end;
                c.flatness = st.flatness;
                c.tilt = st.tilt;
                // Equal infinite angles count as closed, and a closed curve is drawn without its
                // angles, so they are not tested. A NaN angle equals nothing, reaches the second
                // test and fails it.
                finite = allFinite({c.x, c.y, c.radius, c.flatness, c.tilt}) &&
                         (isClosed(c) || allFinite({c.start, c.end}));
            }
            // The carried fields are already updated here, so a rejected or zero-radius record
            // still hands its values to the next one.
            if (!finite) {
                ++out.nonFinite;
            } else if (c.radius != 0) {
                // A radius of 0 has nothing to draw.
                out.shapes.push_back(shape);
            }
            continue;
        }

        if (!line.empty() && beginsLikeCoordinates(line[0])) {
            // Asking for five values tells four numbers from more: "1 2 3 4 5" gives n = 5 and is
            // skipped, while "1 2 3 4 x" gives 4 and fails on what is left.
            double v[5];
            const char* rest = nullptr;
            const int n = scanDoubles(line.c_str(), v, 5, &rest);
            if (n != 4) continue;
            while (*rest != '\0' && isScanSpace(*rest)) ++rest;
            if (*rest != '\0') continue;
            if (!allFinite({v[0], v[1], v[2], v[3]})) {
                ++out.nonFinite;
                continue;
            }
            Shape shape;
            shape.kind = Shape::Kind::Segment;
            shape.line = lineNo;
            shape.segment = Segment{v[0], v[1], v[2], v[3]};
            out.shapes.push_back(shape);
        }
    }
    out.lines = static_cast<std::size_t>(lineNo);
    return out;
}

}  // namespace discveil::view
