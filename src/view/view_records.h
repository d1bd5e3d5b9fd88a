// The records of an exchange file that discveil-view can draw.
//
// The preview reads a file the way discveil's record filter reads it, with
// the record layer's own rules for a "ci" record (readCircleFields,
// replaceByClosedCircle, isClosedRecord) and its line limit, so that the
// picture shows what discveil sees:
//
// - "ci" records: the blanks from the record's 3rd character up to its line
//   end are counted; exactly 3 select the 3-value form (centre x, centre y,
//   radius: a closed circle), any other count the 7-value form (centre x,
//   centre y, radius, start, end, flatness, tilt). The numbers are scanned
//   in order and the first one that does not parse ends the scan; the fields
//   it did not reach keep the values of the previous circle record of the
//   same file (all 0 before the first). A 3-value record, or a 7-value
//   record with a negative flatness, is a closed circle of flatness 1 with
//   start, end and tilt 0 (and those values carry on to the next record);
//   a 7-value record whose start equals its end is a closed curve; any
//   other is an arc.
// - Line segments: a record that begins with a blank, a tab, a digit, '-',
//   '+' or '.' and holds exactly four numbers (x1 y1 x2 y2) and nothing
//   else. The record filter passes such records through unchanged, so they
//   appear in the input and the result alike.
//
// Every other record (headers, attributes, comments, trace lines, messages,
// anything unknown) is skipped. A drawable record with a NaN or infinite
// value among the fields that describe it is skipped and counted.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "records/curve.h"
#include "records/record_filter.h"

namespace discveil::view {

using discveil::isClosedRecord;

struct Segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Shape {
    enum class Kind { Curve, Segment };
    Kind kind = Kind::Curve;
    Curve curve;
    Segment segment;
    int line = 0;  // 1-based line number in its file
};

struct ParsedFile {
    std::vector<Shape> shapes;
    std::size_t lines = 0;          // number of lines in the file
    bool overLineLimit = false;     // more than discveil's line limit (254-character pieces)
    std::size_t nonFinite = 0;      // drawable records skipped for NaN / inf values
    std::size_t circleRecords = 0;  // "ci" records seen, drawable or not
};

// Parses the text of one exchange file. A line ends at '\n'; one '\r'
// before it is dropped. As in a C string, a NUL byte ends what is read of
// a line.
ParsedFile parseRecords(std::string_view text);

}  // namespace discveil::view
