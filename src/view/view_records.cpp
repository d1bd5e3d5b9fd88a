#include "view_records.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace discveil::view {
namespace {

bool isScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Scans up to `count` numbers from `text` the way a "%lf %lf ..." format
// does: white space before each number is skipped and the first field that
// does not parse ends the scan. Returns the number converted; `rest`
// receives the position after the last one.
int scanNumbers(const char* text, double* values, int count, const char** rest) {
    const char* p = text;
    int done = 0;
    while (done < count) {
        while (*p != '\0' && isScanSpace(*p)) ++p;
        char* after = nullptr;
        const double v = std::strtod(p, &after);
        if (after == p) break;
        values[done++] = v;
        p = after;
    }
    if (rest != nullptr) *rest = p;
    return done;
}

// Counts the blanks of `text` up to its end, stopping at a CR or LF from
// the second character on (a CR or LF in the first place is just not a
// blank).
int countBlanks(const std::string& text) {
    int blanks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && (text[i] == '\r' || text[i] == '\n')) break;
        if (text[i] == ' ') ++blanks;
    }
    return blanks;
}

// The circle fields as they carry over from one "ci" record to the next.
struct CircleState {
    double cx = 0, cy = 0, r = 0, start = 0, end = 0, flat = 0, tilt = 0;
};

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
    CircleState st;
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
            const bool threeValues = countBlanks(fields) == 3;
            double v[7] = {st.cx, st.cy, st.r, st.start, st.end, st.flat, st.tilt};
            scanNumbers(fields.c_str(), v, threeValues ? 3 : 7, nullptr);
            st.cx = v[0];
            st.cy = v[1];
            st.r = v[2];
            if (!threeValues) {
                st.start = v[3];
                st.end = v[4];
                st.flat = v[5];
                st.tilt = v[6];
            }
            Shape shape;
            shape.kind = Shape::Kind::Curve;
            shape.line = lineNo;
            Curve& c = shape.curve;
            c.cx = st.cx;
            c.cy = st.cy;
            c.r = st.r;
            bool finite = false;
            if (threeValues || st.flat < 0) {
                // A closed circle; what it leaves behind is flatness 1 and
                // zero angles and tilt.
                st.flat = 1;
                st.start = 0;
                st.end = 0;
                st.tilt = 0;
                c.closed = true;
                finite = allFinite({c.cx, c.cy, c.r});
            } else {
                c.start = st.start;
                c.end = st.end;
                c.flat = st.flat;
                c.tilt = st.tilt;
                c.closed = st.start == st.end;
                finite = allFinite({c.cx, c.cy, c.r, c.flat, c.tilt}) &&
                         (c.closed || allFinite({c.start, c.end}));
            }
            if (!finite) {
                ++out.nonFinite;
            } else if (c.r != 0) {
                // A radius of 0 has nothing to draw.
                out.shapes.push_back(shape);
            }
            continue;
        }

        if (!line.empty() && beginsLikeCoordinates(line[0])) {
            double v[5];
            const char* rest = nullptr;
            const int n = scanNumbers(line.c_str(), v, 5, &rest);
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
