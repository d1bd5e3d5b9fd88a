// The record filter on its own: what it hands to the occluder, what it
// echoes, and the attributes it keeps.
#include "records/record_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace discveil {
namespace {

TEST(CountBlanks, CountsUpToTheLineEnd) {
    const struct {
        const char* text;
        int blanks;
    } cases[] = {
        {" 1 2 3\n", 3},
        {" 1 2 3 \n", 4},
        {" 1 2 3\r\n", 3},
        {" 1 2\r 3\n", 2},
        {"\n 1 2 3", 3},  // a line end in the first place does not stop the
                          // count
        {"", 0},
        {"   ", 3},
        {" 1\t2 3", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(countBlanks(c.text), c.blanks) << c.text;
}

// Keeps what it is handed; refuses from the given laying on.
class RecordingOccluder : public Occluder {
  public:
    explicit RecordingOccluder(int refuseFrom = 1 << 30) : refuseFrom_(refuseFrom) {}
    bool lay(const Curve& curve, const CircleRecord& record) override {
        curves.push_back(curve);
        records.push_back(record);
        return static_cast<int>(curves.size()) <= refuseFrom_;
    }
    std::vector<Curve> curves;
    std::vector<CircleRecord> records;

  private:
    int refuseFrom_;
};

struct Filtered {
    std::string work;
    std::string out;
    Attributes attributes;
    CircleIntake intake;
};

Filtered filter(const std::vector<std::string>& lines, RecordingOccluder& occluder,
                OutputMode mode = OutputMode::Replace, int traceLevel = 0) {
    Filtered f;
    StringSink work, out;
    Trace trace(traceLevel, {work, out});
    Settings settings;
    settings.mode = mode;
    settings.traceLevel = traceLevel;
    RecordFilter recordFilter(settings, f.attributes, f.intake, occluder, work, trace);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Each test line is one line, ended by its line feed.
        const std::string& text = lines[k];
        const bool ended = !text.empty() && text.back() == '\n';
        recordFilter.filterLine({std::string_view(text).substr(0, text.size() - ended), ended},
                                static_cast<int>(k));
    }
    f.work = work.text;
    f.out = out.text;
    return f;
}

// The rules of one "ci" record on their own, as the preview uses them too.
TEST(CircleRecordRules, ReadReplaceAndTellClosedCurves) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* fields;
        Curve after;  // carried from {9, 8, 7, 0.5, 30, 10, 20}
        bool replaced;
        bool closed;
    } const cases[] = {
        {" 1 2 3", {1, 2, 3, 1, 0, 0, 0}, true, true},
        {" 1 2 3 10 20 0.5 30", {1, 2, 3, 0.5, 30, 10, 20}, false, false},
        {" 1 2 3 45 45 0.5 30", {1, 2, 3, 0.5, 30, 45, 45}, false, true},
        {" 1 2 3 45 45 -0.5 30", {1, 2, 3, 1, 0, 0, 0}, true, true},
        // Three blanks, the scan ends at y: the rest keep their values, and
        // the 3-value form still makes a closed circle.
        {" 7 y z", {7, 8, 7, 1, 0, 0, 0}, true, true},
        // Seven values read, the scan ends at the fourth: an arc.
        {" 1 2 3 x 5 6 7", {1, 2, 3, 0.5, 30, 10, 20}, false, false},
        {" 1 2 3 10 10 nan 0", {1, 2, 3, nan, 0, 10, 10}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Curve carried{9, 8, 7, 0.5, 30, 10, 20};
        readCircleFields(c.fields, carried);
        EXPECT_EQ(replaceByClosedCircle(carried), c.replaced);
        EXPECT_EQ(carried.x, c.after.x);
        EXPECT_EQ(carried.y, c.after.y);
        EXPECT_EQ(carried.radius, c.after.radius);
        if (std::isnan(c.after.flatness)) {
            EXPECT_TRUE(std::isnan(carried.flatness)) << "a NaN flatness is not negative";
        } else {
            EXPECT_EQ(carried.flatness, c.after.flatness);
        }
        EXPECT_EQ(carried.tilt, c.after.tilt);
        EXPECT_EQ(carried.start, c.after.start);
        EXPECT_EQ(carried.end, c.after.end);
        EXPECT_EQ(isClosedRecord(carried), c.closed);
    }
}

TEST(CircleIntake, HandsClosedCurvesOverWithTheFieldsTheyCarry) {
    RecordingOccluder occluder;
    const Filtered f = filter({"ci 10 20 5\n", "ci 1 2 3 45 45 0.5 30\n", "ci 1 2 3 10 20 -1 30\n",
                               "ci 7 y z\n", "ci 4 5 6 10 20 1 0\n", "ci 0 0 2 \n"},
                              occluder);
    struct Expected {
        Curve curve;
        CircleRecord record;
    } const expected[] = {
        {{10, 20, 5, 1, 0, 0, 0}, {0, 1, true}},
        {{1, 2, 3, 0.5, 30, 45, 45}, {1, 2, false}},
        // A negative flatness makes a closed circle: start, end and tilt 0.
        {{1, 2, 3, 1, 0, 0, 0}, {2, 3, true}},
        // Fields the scan does not reach keep the previous record's values.
        {{7, 2, 3, 1, 0, 0, 0}, {3, 4, true}},
        // ("ci 4 5 6 10 20 1 0" is an arc: counted, not laid.) A fourth blank
        // reads seven values: the arc's angles, flatness and tilt carry on,
        // and its start and end differ, so the record is an arc too.
    };
    ASSERT_EQ(occluder.curves.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const Curve& c = occluder.curves[k];
        const Curve& e = expected[k].curve;
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.radius, e.radius);
        EXPECT_EQ(c.start, e.start);
        EXPECT_EQ(c.end, e.end);
        EXPECT_EQ(c.flatness, e.flatness);
        EXPECT_EQ(c.tilt, e.tilt);
        EXPECT_EQ(occluder.records[k].lineIndex, expected[k].record.lineIndex);
        EXPECT_EQ(occluder.records[k].circleRecordsRead, expected[k].record.circleRecordsRead);
        EXPECT_EQ(occluder.records[k].flatnessReplaced, expected[k].record.flatnessReplaced);
    }
    EXPECT_EQ(f.intake.records, 6);
    EXPECT_EQ(f.work, "ci 4 5 6 10 20 1 0\nci 0 0 2 \n") << "arcs are echoed, taken curves not";
}

TEST(CircleIntake, EchoesARefusedCurveOnlyInReplaceMode) {
    for (OutputMode mode : {OutputMode::Replace, OutputMode::Offset}) {
        RecordingOccluder occluder(1);
        const Filtered f = filter({"ci 0 0 1\n", "ci 5 0 1\n"}, occluder, mode);
        EXPECT_EQ(occluder.curves.size(), 2u);
        EXPECT_EQ(f.work, mode == OutputMode::Replace ? "ci 5 0 1\n" : "");
    }
}

TEST(CircleIntake, RoutesEveryCircleRecordInTheTraceAtLevelTwo) {
    RecordingOccluder occluder;
    const Filtered f =
        filter({"ci 0 0 1\n", "ci 0 0 1 10 20 1 0\n"}, occluder, OutputMode::Replace, 2);
    EXPECT_EQ(f.out, "###--- CI_PRO()\n###--- CI_PRO()\n");
}

TEST(Attributes, TheFirstCircleTakesTheColourAndLineTypeCurrentThen) {
    RecordingOccluder occluder;
    const Filtered f = filter({"lc3\n", "lt4\n", "ci 0 0 1 10 20 1 0\n", "lc5\n", "ci 0 0 1\n",
                               "lc6\n", "lt7\n", "ci 9 0 1\n"},
                              occluder);
    EXPECT_EQ(f.attributes.colourAtFirstCircle, 5) << "the arc before is no closed curve";
    EXPECT_EQ(f.attributes.lineTypeAtFirstCircle, 4);
    EXPECT_EQ(f.attributes.firstSeen.colour, 3);
    EXPECT_EQ(f.attributes.last.colour, 6);
    EXPECT_EQ(f.attributes.last.lineType, 7);
}

TEST(Attributes, FirstSeenValuesSkipTheSentinel) {
    RecordingOccluder occluder;
    const Filtered f = filter(
        {"lc20\n", "lc5\n", "lg1a\n", "ly0\n", "lt\n", "cn3\n", "cn0 2 3 0.5 7\n"}, occluder);
    const AttributeValues& first = f.attributes.firstSeen;
    EXPECT_EQ(first.colour, 5);
    EXPECT_EQ(first.group, 0x1a);
    EXPECT_EQ(first.layer, 0);
    EXPECT_EQ(first.lineType, 1) << "no number: the unchanged last value";
    EXPECT_EQ(first.textStyle, 3);
    EXPECT_EQ(first.textWidth, -20.0) << "a cn0 after the first cn sets nothing first-seen";
    EXPECT_EQ(f.attributes.last.textWidth, 2);
    EXPECT_EQ(f.attributes.last.textColour, 7);
}

// The attributes a curve was taken under, as the occluder received it.
CurveAttributes attributesOf(const Filtered& f, const Curve& curve) {
    return f.attributes.ofCurves.at(static_cast<std::size_t>(curve.attributeSet));
}

TEST(Attributes, EachCurveRemembersTheAttributesInForceWhenItsRecordWasRead) {
    using A = CurveAttributes;
    RecordingOccluder occluder;
    const Filtered f = filter(
        {"ci 0 0 1\n",                     // nothing read yet: all unset
         "lc3\n", "ly1f\n", "ci 1 0 1\n",  // colour and layer
         "ci 2 0 1 10 20 1 0\n",           // an arc: not handed over
         "ci 2 0 1 0 0 0.5 30\n",          // same attributes as before
         "lt\n", "lg-1\n", "lc4\n", "ci 3 0 1\n", "lc\n", "ci 4 0 1\n"},  // no number: colour kept
        occluder);
    ASSERT_EQ(occluder.curves.size(), 5u);
    const struct {
        unsigned set;
        int group, layer, lineType, colour;
        const char* why;
    } expected[] = {
        {0, 0, 0, 0, 0, "before any attribute record"},
        {A::kColour | A::kLayer, 0, 0x1f, 0, 3, "colour 3, layer 1f"},
        {A::kColour | A::kLayer, 0, 0x1f, 0, 3, "the same, after an arc"},
        {A::kGroup | A::kLayer | A::kLineType | A::kColour, -1, 0x1f, 1, 4,
         "an lt without number is read: line type 1; group ffffffff"},
        {A::kGroup | A::kLayer | A::kLineType | A::kColour, -1, 0x1f, 1, 4,
         "an lc without number keeps 4"},
    };
    for (std::size_t k = 0; k < occluder.curves.size(); ++k) {
        const CurveAttributes a = attributesOf(f, occluder.curves[k]);
        const auto& e = expected[k];
        EXPECT_EQ(a.set, e.set) << e.why;
        if (a.has(A::kGroup)) {
            EXPECT_EQ(a.group, e.group) << e.why;
        }
        if (a.has(A::kLayer)) {
            EXPECT_EQ(a.layer, e.layer) << e.why;
        }
        if (a.has(A::kLineType)) {
            EXPECT_EQ(a.lineType, e.lineType) << e.why;
        }
        if (a.has(A::kColour)) {
            EXPECT_EQ(a.colour, e.colour) << e.why;
        }
    }
    EXPECT_EQ(occluder.curves[1].attributeSet, occluder.curves[2].attributeSet)
        << "curves without an attribute record between them share one set";
}

TEST(Attributes, OffsetModeRemembersThemToo) {
    RecordingOccluder occluder;
    const Filtered f = filter({"lc3\n", "ci 1 0 1\n"}, occluder, OutputMode::Offset);
    ASSERT_EQ(occluder.curves.size(), 1u);
    const CurveAttributes a = attributesOf(f, occluder.curves[0]);
    EXPECT_EQ(a.set, unsigned{CurveAttributes::kColour});
    EXPECT_EQ(a.colour, 3);
    EXPECT_EQ(f.work, "") << "nothing of it echoed";
}

}  // namespace
}  // namespace discveil
