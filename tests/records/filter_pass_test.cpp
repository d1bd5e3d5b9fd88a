// The filter's one pass over a whole text against the same filter fed line
// by line from the line ends the count keeps: every record kind, every line
// end, long lines, limits that stop the pass, both modes, every trace level,
// and a sink that takes echoed runs in one copy as well as one that does not.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "records/record_filter.h"
#include "text/lines.h"

namespace discveil {
namespace {

// Keeps what it is handed and refuses every third curve, writing a line for
// it as the overlap pass writes its limit message.
class NotingOccluder : public Occluder {
  public:
    explicit NotingOccluder(TextSink& work) : work_(work) {}
    bool lay(const Curve& curve, const CircleRecord& record) override {
        char note[200];
        std::snprintf(note, sizeof note,
                      "laid %.17g %.17g %.17g %.17g %.17g %.17g %.17g %d %d %d\n", curve.x, curve.y,
                      curve.radius, curve.flatness, curve.tilt, curve.start, curve.end,
                      record.lineIndex, record.circleRecordsRead, record.flatnessReplaced ? 1 : 0);
        laid += note;
        const bool refused = ++count_ % 3 == 0;
        if (refused) work_.put("h# refused\n");
        return !refused;
    }
    std::string laid;

  private:
    TextSink& work_;
    int count_ = 0;
};

// A sink with a small buffer of its own and CR LF line ends, as the work
// file's: echoed runs go into its room in one copy when they fit.
class CrLfSink : public TextSink {
  public:
    CrLfSink() {
        crlf_ = true;
        next_ = buffer_;
        end_ = buffer_ + sizeof buffer_;
    }
    void write(const char* data, std::size_t size) override {
        for (std::size_t k = 0; k < size; ++k) {
            if (data[k] == '\n') put1('\r');
            put1(data[k]);
        }
    }
    std::string text() {
        spill();
        return bytes_;
    }

  protected:
    void writeLineSlowly(const char* data, std::size_t size) override {
        for (std::size_t k = 0; k < size; ++k) put1(data[k]);
        put1('\r');
        put1('\n');
    }
    void writeCrLfLinesSlowly(const char* data, std::size_t size) override {
        for (std::size_t k = 0; k < size; ++k) put1(data[k]);
    }

  private:
    void put1(char c) {
        if (next_ == end_) spill();
        *next_++ = c;
    }
    void spill() {
        bytes_.append(buffer_, static_cast<std::size_t>(next_ - buffer_));
        next_ = buffer_;
    }
    char buffer_[61];
    std::string bytes_;
};

struct Outcome {
    std::string work;
    std::string console;
    std::string laid;
    int circleRecords = 0;
    Attributes attributes;
};

// The whole text scanned by the filter itself; counted passing over the
// lines only echoed (as the driver counts it), with the wide or the 16-byte
// scan; counted keeping every line; counted for the other mode's echoed
// lines (which the filter must not trust); or line by line through
// filterLine.
enum class Feed {
    WholeText,
    PassedOver,
    PassedOverNarrowScan,
    EveryLineKept,
    OtherModesCount,
    LineByLine
};

template <typename Sink>
Outcome runFilter(const std::string& text, unsigned limit, const Settings& settings, Feed feed) {
    Outcome outcome;
    Sink work;
    StringSink console;
    Trace trace(settings.traceLevel, {work, console});
    NotingOccluder occluder(work);
    CircleIntake intake;
    RecordFilter filter(settings, outcome.attributes, intake, occluder, work, trace);
    switch (feed) {
        case Feed::WholeText:
            filter.filterAll(text, limit);
            break;
        case Feed::PassedOver:
        case Feed::PassedOverNarrowScan: {
            if (feed == Feed::PassedOverNarrowScan) allowWideScan(false);
            TextLines lines(limit, LineEnds::Kept,
                            RecordFilter::onlyEchoedByTheFirstByte(settings));
            lines.index(text);
            allowWideScan(true);
            filter.filterAll(text, lines);
            break;
        }
        case Feed::EveryLineKept:
        case Feed::OtherModesCount: {
            Settings other = settings;
            other.mode =
                settings.mode == OutputMode::Replace ? OutputMode::Offset : OutputMode::Replace;
            TextLines lines(limit, LineEnds::Kept,
                            feed == Feed::EveryLineKept
                                ? PassOver()
                                : RecordFilter::onlyEchoedByTheFirstByte(other));
            lines.index(text);
            filter.filterAll(text, lines);
            break;
        }
        case Feed::LineByLine: {
            TextLines lines(limit, LineEnds::Kept);
            lines.index(text);
            unsigned lineIndex = 0;
            lines.forEach(text, [&](const Line& line) {
                if (lineIndex >= limit) return false;
                filter.filterLine(line, static_cast<int>(lineIndex));
                lineIndex += line.pieces();
                return true;
            });
            break;
        }
    }
    if constexpr (std::is_same_v<Sink, CrLfSink>) {
        outcome.work = work.text();
    } else {
        outcome.work = work.text;
    }
    outcome.console = console.text;
    outcome.laid = occluder.laid;
    outcome.circleRecords = intake.records;
    return outcome;
}

void expectSame(const Outcome& whole, const Outcome& byLine, const std::string& label) {
    ASSERT_EQ(whole.work, byLine.work) << label;
    EXPECT_EQ(whole.console, byLine.console) << label;
    EXPECT_EQ(whole.laid, byLine.laid) << label;
    EXPECT_EQ(whole.circleRecords, byLine.circleRecords) << label;
    const AttributeValues* pairs[][2] = {
        {&whole.attributes.last, &byLine.attributes.last},
        {&whole.attributes.firstSeen, &byLine.attributes.firstSeen}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(pair[0]->colour, pair[1]->colour) << label;
        EXPECT_EQ(pair[0]->lineType, pair[1]->lineType) << label;
        EXPECT_EQ(pair[0]->layer, pair[1]->layer) << label;
        EXPECT_EQ(pair[0]->group, pair[1]->group) << label;
        EXPECT_EQ(pair[0]->textStyle, pair[1]->textStyle) << label;
        EXPECT_EQ(pair[0]->textColour, pair[1]->textColour) << label;
    }
}

void compareFeeds(const std::string& text, unsigned limit, const std::string& label) {
    for (OutputMode mode : {OutputMode::Replace, OutputMode::Offset}) {
        for (int level = 0; level <= 3; ++level) {
            Settings settings;
            settings.mode = mode;
            settings.traceLevel = level;
            const std::string where = label +
                                      (mode == OutputMode::Replace ? " replace" : " offset") +
                                      " level " + std::to_string(level);
            const Outcome byLine[] = {
                runFilter<StringSink>(text, limit, settings, Feed::LineByLine),
                runFilter<CrLfSink>(text, limit, settings, Feed::LineByLine)};
            for (Feed feed : {Feed::WholeText, Feed::PassedOver, Feed::PassedOverNarrowScan,
                              Feed::EveryLineKept, Feed::OtherModesCount}) {
                const std::string how = where + " feed " + std::to_string(static_cast<int>(feed));
                expectSame(runFilter<StringSink>(text, limit, settings, feed), byLine[0],
                           how + " (LF sink)");
                expectSame(runFilter<CrLfSink>(text, limit, settings, feed), byLine[1],
                           how + " (CR LF sink)");
            }
        }
    }
}

const char* const kRecords[] = {"hq",
                                "hs 1",
                                "hc 0",
                                "hx",
                                "h",
                                "#",
                                "# comment",
                                "z",
                                "z 1 1",
                                "bz",
                                "b",
                                "bx 1",
                                "cn0 2.5 2.5 0 1",
                                "cn1",
                                "cn",
                                "c",
                                "ci 1 2 3",
                                "ci 4 5 6 0 0 0.5 10",
                                "ci 1 2 3 10 20 1 0",
                                "ci x",
                                "lg3",
                                "lyA",
                                "lt2",
                                "lc5",
                                "l",
                                "lx",
                                " 1 2 3 4",
                                "pt 1 2",
                                "sl 1 2 3 4 5 6 7 8",
                                "",
                                "\x01\x02",
                                "ch 1 2 3 0 \"text"};
const char* const kLineEnds[] = {"\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r\r\n", "\r"};

std::string randomText(std::mt19937& random) {
    std::string text;
    // Lines about the longest of one piece (253 characters and CR LF).
    const std::size_t nearOnePiece[] = {252, 253, 254, 255};
    const int lines = static_cast<int>(random() % 120);
    for (int k = 0; k < lines; ++k) {
        std::string line = kRecords[random() % (sizeof kRecords / sizeof *kRecords)];
        if (random() % 9 == 0) line += std::string(200 + random() % 700, 'a' + random() % 26);
        if (random() % 11 == 0 && line.size() < 252)
            line += std::string(nearOnePiece[random() % 4] - line.size(), 'x');
        if (random() % 17 == 0) line.insert(line.size() / 2, 1, '\0');
        text += line + kLineEnds[random() % (sizeof kLineEnds / sizeof *kLineEnds)];
    }
    if (random() % 3 == 0) text += kRecords[random() % (sizeof kRecords / sizeof *kRecords)];
    return text;
}

TEST(FilterPass, AgreesWithTheFilterFedLineByLine) {
    std::mt19937 random(41);
    for (int round = 0; round < 400; ++round) {
        const std::string text = randomText(random);
        const unsigned limit = round % 4 == 0 ? 1 + static_cast<unsigned>(random() % 80) : 50000;
        compareFeeds(text, limit, "round " + std::to_string(round));
        if (HasFatalFailure()) return;
    }
}

// Every pair of first characters, each in a line of its own: the one-copy
// path must take exactly the lines the filter only echoes.
TEST(FilterPass, TakesEveryPairOfFirstCharactersAsTheFilterDoes) {
    for (int half = 0; half < 2; ++half) {
        std::string text;
        for (int first = half * 128; first < half * 128 + 128; ++first) {
            for (int second = 0; second < 256; ++second) {
                text += static_cast<char>(first);
                text += static_cast<char>(second);
                text += " 1 2 3\r\n";
            }
        }
        compareFeeds(text, 50000, "half " + std::to_string(half));
    }
}

// Runs longer than any buffer, broken by a line of another kind, a line
// ended by a bare LF and a last line without a line end.
TEST(FilterPass, WritesLongRunsWholeAndBreaksThemWhereTheFilterWritesAnythingElse) {
    std::string text;
    for (int k = 0; k < 3000; ++k) text += "# comment " + std::to_string(k) + "\r\n";
    text += "hq\r\n";
    for (int k = 0; k < 3000; ++k) text += " 1 2 3 " + std::to_string(k) + "\r\n";
    text += "z bare\n";
    for (int k = 0; k < 100; ++k) text += "pt 1 " + std::to_string(k) + "\r\n";
    text += "z last";
    compareFeeds(text, 50000, "long runs");
    Settings settings;
    const Outcome whole = runFilter<CrLfSink>(text, 50000, settings, Feed::WholeText);
    EXPECT_EQ(whole.work.substr(0, 13), "# comment 0\r\n");
    EXPECT_NE(whole.work.find("\r\nhd\r\n 1 2 3 0\r\n"), std::string::npos);
    EXPECT_NE(whole.work.find("\r\nz bare\r\npt 1 0\r\n"), std::string::npos);
    EXPECT_EQ(whole.work.substr(whole.work.size() - 8), "z last\r\n");
}

}  // namespace
}  // namespace discveil
