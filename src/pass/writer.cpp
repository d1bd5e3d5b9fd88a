#include "pass/writer.h"

#include <cstdio>
#include <cstdlib>

#include "text/fixed_point.h"

namespace discveil {
namespace {

constexpr const char* kClosedCircleRecord = "ci %.12f %.12f %.12f\n";
constexpr const char* kArcRecord = "ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n";

// "%.12f" of a value, terminated. The largest double takes 309 digits, a
// sign, a point and 12 decimals.
struct TwelveDecimals {
    explicit TwelveDecimals(double value) {
        const int length = formatFixed(value, 12, text);
        if (length > 0) {
            text[length] = '\0';
        } else {
            std::snprintf(text, sizeof text, "%.12f", value);
        }
    }
    char text[400];
};

// Whether two angles read back as one value once written with 12 decimals.
bool readBackEqual(double a, double b) {
    return std::strtod(TwelveDecimals(a).text, nullptr) ==
           std::strtod(TwelveDecimals(b).text, nullptr);
}

bool isClosedCircle(const Curve& e) { return isClosedEntry(e) && e.flatness == 1; }

// The group, layer, line type and colour the host holds while it reads the
// arc records. In the whole-drawing mode each record is to come back under
// its own curve's attributes: before it go the lines of those that differ,
// which the host then holds from there on.
class AttributesInForce {
  public:
    AttributesInForce(const Attributes& attributes, const Settings& settings, int headerColour,
                      int headerLineType)
        : ofCurves_(attributes.ofCurves), active_(settings.wholeDrawing) {
        // Replace mode echoed the attribute records: the last group and layer
        // read are the host's. Offset mode echoed none. The header pair sets
        // line type and colour in both.
        if (settings.mode == OutputMode::Replace) {
            const CurveAttributes& read = attributes.inForce;
            held_.group = read.group;
            held_.layer = read.layer;
            held_.set = read.set & (CurveAttributes::kGroup | CurveAttributes::kLayer);
        }
        held_.lineType = headerLineType;
        held_.colour = headerColour;
        held_.set |= CurveAttributes::kLineType | CurveAttributes::kColour;
    }

    // Called right before the record of entry e is written.
    void before(const Curve& e, TextSink& result) {
        if (!active_) return;
        const auto k = static_cast<std::size_t>(e.attributeSet);
        // An entry made without a record (as tests make them) has none set.
        const CurveAttributes own = k < ofCurves_.size() ? ofCurves_[k] : CurveAttributes();
        if (differs(own, CurveAttributes::kGroup, own.group, held_.group)) {
            result.print("lg%x\n", static_cast<unsigned>(own.group));
        }
        if (differs(own, CurveAttributes::kLayer, own.layer, held_.layer)) {
            result.print("ly%x\n", static_cast<unsigned>(own.layer));
        }
        if (differs(own, CurveAttributes::kLineType, own.lineType, held_.lineType)) {
            result.print("lt%d\n", own.lineType);
        }
        if (differs(own, CurveAttributes::kColour, own.colour, held_.colour)) {
            result.print("lc%d\n", own.colour);
        }
    }

  private:
    // Whether the curve's own value of one attribute needs a line; if so it
    // is held from now on. An attribute the curve's record left unset keeps
    // what is held.
    bool differs(const CurveAttributes& own, CurveAttributes::Kind kind, int value, int& held) {
        if (!own.has(kind)) return false;
        if (held_.has(kind) && held == value) return false;
        held = value;
        held_.set |= kind;
        return true;
    }

    const std::vector<CurveAttributes>& ofCurves_;
    bool active_;
    CurveAttributes held_;
};

// Writes entry e, in offset mode with its y raised by the offset; nothing
// for a removed entry. Replace mode writes y untouched (adding 0 would turn
// -0 into 0).
void writeEntry(const Curve& e, const Settings& settings, TextSink& result, Trace& trace,
                AttributesInForce& inForce) {
    const bool offsetMode = settings.mode == OutputMode::Offset;
    const double y = offsetMode ? e.y + settings.yOffset : e.y;
    if (isClosedCircle(e)) {
        if (offsetMode) {
            trace.print(TraceLine::OffsetClosedCircle,
                        "# ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n", e.x, y, e.radius, e.start,
                        e.end, 1.0, e.tilt);
        }
        inForce.before(e, result);
        result.print(kClosedCircleRecord, e.x, y, e.radius);
        return;
    }
    if (e.radius == 0) return;
    // An arc clipped to (nearly) zero length shows nothing; written, a start
    // and end that read back equal would be a whole closed curve.
    if (!isClosedEntry(e) && readBackEqual(e.start, e.end)) return;
    // A closed entry written as a 7-value record ends at 0.
    const double end = isClosedEntry(e) ? 0 : e.end;
    inForce.before(e, result);
    result.print(kArcRecord, e.x, y, e.radius, e.start, end, e.flatness, e.tilt);
}

// The writer over entries in table order, wherever they are held: the
// headers when made, then each entry as it comes.
class ArcWriter {
  public:
    ArcWriter(const Settings& settings, const Attributes& attributes, int entries, TextSink& result,
              Trace& trace)
        : settings_(settings),
          entries_(entries),
          result_(result),
          trace_(trace),
          inForce_(attributes, settings, headerColour(settings, attributes),
                   headerLineType(settings, attributes)) {
        result.print("lc%d \n", headerColour(settings, attributes));
        result.print("lt%d \n", headerLineType(settings, attributes));
    }

    // Entry i (counted by the writer) with its hidden mark.
    void write(const Curve& e, bool hidden) {
        const int i = next_++;
        if (hidden) {
            trace_.print(TraceLine::HiddenEntry,
                         "# xx ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n", e.x, e.y, e.radius,
                         e.start, e.end, e.flatness, e.tilt);
            return;
        }
        if (settings_.mode == OutputMode::Offset) {
            trace_.print(TraceLine::OffsetEntry, "#  CI_ENV_OUT  i(%d)  iCA(%d)\n", i, entries_);
        }
        writeEntry(e, settings_, result_, trace_, inForce_);
    }

  private:
    static int headerColour(const Settings& settings, const Attributes& attributes) {
        return settings.headersFromFirstCircle ? attributes.colourAtFirstCircle
                                               : attributes.firstSeen.colour;
    }
    static int headerLineType(const Settings& settings, const Attributes& attributes) {
        return settings.headersFromFirstCircle ? attributes.lineTypeAtFirstCircle
                                               : attributes.firstSeen.lineType;
    }

    const Settings& settings_;
    int entries_;
    TextSink& result_;
    Trace& trace_;
    AttributesInForce inForce_;
    int next_ = 0;
};

}  // namespace

void writeVisibleArcs(const ArcTable& table, const Settings& settings, const Attributes& attributes,
                      TextSink& result, Trace& trace) {
    ArcWriter writer(settings, attributes, table.count, result, trace);
    for (int i = 0; i < table.count; ++i) writer.write(table.entry(i), table.hidden[i]);
}

void writeVisibleArcs(const GroupedLay& laid, const Settings& settings,
                      const Attributes& attributes, TextSink& result, Trace& trace) {
    ArcWriter writer(settings, attributes, laid.entries(), result, trace);
    laid.forEachEntry([&](const Curve& e, bool hidden) { writer.write(e, hidden); });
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
