#include "pass/writer.h"

#include <cstdio>
#include <cstdlib>

namespace discveil {
namespace {

constexpr const char* kClosedCircleRecord = "ci %.12f %.12f %.12f\n";
constexpr const char* kArcRecord = "ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n";

// Whether two angles read back as one value once written with 12 decimals.
bool readBackEqual(double a, double b) {
    // The largest double in "%.12f" takes 309 digits, a sign, a point and 12 decimals.
    char first[400];
    char second[400];
    std::snprintf(first, sizeof first, "%.12f", a);
    std::snprintf(second, sizeof second, "%.12f", b);
    return std::strtod(first, nullptr) == std::strtod(second, nullptr);
}

bool isClosedCircle(const Curve& e) { return isClosedEntry(e) && e.flatness == 1; }

// Writes entry i, in offset mode with its y raised by the offset; nothing
// for a removed entry. Replace mode writes y untouched (adding 0 would turn
// -0 into 0).
void writeEntry(const ArcTable& table, int i, const Settings& settings, TextSink& result,
                Trace& trace) {
    const Curve& e = table.entry[i];
    const bool offsetMode = settings.mode == OutputMode::Offset;
    const double y = offsetMode ? e.y + settings.yOffset : e.y;
    if (isClosedCircle(e)) {
        if (offsetMode) {
            trace.print(TraceLine::OffsetClosedCircle,
                        "# ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n", e.x, y, e.radius, e.start,
                        e.end, 1.0, e.tilt);
        }
        result.print(kClosedCircleRecord, e.x, y, e.radius);
        return;
    }
    if (e.radius == 0) return;
    // An arc clipped to (nearly) zero length shows nothing; written, a start
    // and end that read back equal would be a whole closed curve.
    if (!isClosedEntry(e) && readBackEqual(e.start, e.end)) return;
    // A closed entry written as a 7-value record ends at 0.
    const double end = isClosedEntry(e) ? 0 : e.end;
    result.print(kArcRecord, e.x, y, e.radius, e.start, end, e.flatness, e.tilt);
}

}  // namespace

void writeVisibleArcs(const ArcTable& table, const Settings& settings, const Attributes& attributes,
                      TextSink& result, Trace& trace) {
    if (settings.headersFromFirstCircle) {
        result.print("lc%d \n", attributes.colourAtFirstCircle);
        result.print("lt%d \n", attributes.lineTypeAtFirstCircle);
    } else {
        result.print("lc%d \n", attributes.firstSeen.colour);
        result.print("lt%d \n", attributes.firstSeen.lineType);
    }
    for (int i = 0; i < table.count; ++i) {
        const Curve& e = table.entry[i];
        if (table.hidden[i]) {
            trace.print(TraceLine::HiddenEntry, "# xx ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n",
                        e.x, e.y, e.radius, e.start, e.end, e.flatness, e.tilt);
            continue;
        }
        if (settings.mode == OutputMode::Offset) {
            trace.print(TraceLine::OffsetEntry, "#  CI_ENV_OUT  i(%d)  iCA(%d)\n", i, table.count);
        }
        writeEntry(table, i, settings, result, trace);
    }
}

void writeAttributeEpilogue(const Attributes& attributes, TextSink& result) {
    const AttributeValues& first = attributes.firstSeen;
    if (first.textWidth > 0) {
        result.print("cn0 %.2f %.2f %.2f %d\n", first.textWidth, first.textHeight,
                     first.textSpacing, first.textColour);
    }
    if (first.textStyle != 0 && first.textStyle <= 10) result.print("cn%d\n", first.textStyle);
    result.print("lg%x\nly%x\nlt%d\nlc%d\n", static_cast<unsigned>(first.group),
                 static_cast<unsigned>(first.layer), first.lineType, first.colour);
}

}  // namespace discveil
