/*
 * Judges the result of a pass by walking its input a second time with a separate model and
 * matching the work file against that from the first byte to the last. The fuzz input is split
 * into a switch line and an exchange text; the switches are compared with a model of their own
 * before the runner is called. An untraced pass is matched in sections: echoes and limit messages,
 * then headers and circle records, then the closing attribute records. A traced pass is compared
 * with an untraced one over the same input, which is itself checked first. Violations are gathered
 * as texts, and reporting a non-empty list aborts the process.
 */
#include "pass_check.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "occlusion/arc_table.h"
#include "run/switches.h"
#include "text/text_sink.h"

namespace discveil::fuzz {
namespace {

// ---------------------------------------------------------------- constants
// Written out here from the record definitions, not taken from the engine.

constexpr unsigned kLines = 50000;     // the line limit, in 254-character pieces
constexpr std::size_t kPiece = 254;    // characters of one read
constexpr int kCircleRecordsMax = 15;  // more circle records read: no circle taken
constexpr int kTableEntriesMax = 30;   // this many entries in use: no circle taken
constexpr int kUnset = 20;             // first-seen attribute not set yet

// "h# " and "the circle envelope limit was exceeded" in Shift_JIS, then "(".
const std::string kLimitPrefix =
    "h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0\x93\x78\x82\xF0"
    "\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(";

const char* kIllegalOption = "\n illegal Option.\n";
const char* kOptionEcho =
    "# --- command line option ---------------\n"
    "# --- wLC1=(1)/(1--9)  wLC2=(1)/(1--9)  wCN=(2)/(0--9)\n";

// ---------------------------------------------------------------- helpers

std::string printable(const std::string& text, std::size_t most = 80) {
    // The backslash is escaped as well, so an escape in a message can't be confused with text. The
    // limit counts input bytes, not characters shown: 80 unprintable bytes become 320 characters.
    std::string shown;
    for (std::size_t k = 0; k < text.size() && k < most; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    if (text.size() > most) shown += "...";
    return shown;
}

// The lines of the input as the program sees them: through each line feed
// (CR LF becomes LF), the last one possibly without.
std::vector<std::string> logicalLines(const std::string& input) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < input.size()) {
        const std::size_t feed = input.find('\n', start);
        const std::size_t end = feed == std::string::npos ? input.size() : feed + 1;
        std::string line = input.substr(start, end - start);
        // A CR at the very end of the input, with no line feed after it, stays. The shortened
        // length is the one that later counts towards the line limit.
        if (feed != std::string::npos && line.size() >= 2 && line[line.size() - 2] == '\r') {
            line.erase(line.size() - 2, 1);
        }
        lines.push_back(std::move(line));
        start = end;
    }
    return lines;
}

// Rounds up, with the line feed counted: 254 characters are one piece, 255 are two. Lines from
// logicalLines hold at least one character, so each of them adds at least 1.
unsigned piecesOfLine(std::size_t length) {
    return static_cast<unsigned>((length + kPiece - 1) / kPiece);
}

// Blanks from the first character up to the string end, or up to a CR or LF
// from the second character on.
int blanksOf(const char* text) {
    // A trailing blank counts too: " 1 2 3" before a line feed gives 3, but " 1 2 3 " gives 4 and
    // so selects the 7-value form. Looking at text[k + 1] stays inside the string because text[k]
    // is known not to be its terminator.
    int blanks = 0;
    for (std::size_t k = 0; text[k] != '\0'; ++k) {
        if (text[k] == ' ') ++blanks;
        if (text[k + 1] == '\r' || text[k + 1] == '\n') break;
    }
    return blanks;
}

// Finiteness is the whole test; 1e300 passes.
bool finiteAndModest(double v) { return std::isfinite(v); }

// Any two NaNs match, whatever their bits. Everything else is compared by its bytes, so 0.0 and
// -0.0 differ.
bool sameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// A number as the writer's formats print it: "%.Nf" for finite values, and
// nan, -nan, inf and -inf (by the sign bit) for the others.
std::string fixed(double value, int decimals) {
    // Spelled out by hand because C libraries print non-finite values in different ways.
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return format("%.*f", decimals, value);
}

// Whether two angles read back as one value once printed with 12 decimals.
bool printEqual(double a, double b) {
    // Angles of 30 and 30.0000000000001 both print as 30.000000000000 and so count as equal.
    // Reading the text back also makes "-0.000000000000" equal to "0.000000000000". NaN equals
    // nothing, so an arc with a NaN end is still expected in the output.
    return std::strtod(fixed(a, 12).c_str(), nullptr) == std::strtod(fixed(b, 12).c_str(), nullptr);
}

// The circle records the writer must write for a known table, from its
// rules: hidden entries are skipped; a closed entry (end above 719) of
// flatness exactly 1 is a 3-value record; otherwise nothing for a radius of
// 0, nothing for an arc whose ends print equal, and else a 7-value record
// whose end is 0 for a closed entry. Offset mode raises every y.
std::string expectedRecords(const ArcTable& table, const Settings& settings) {
    const bool offset = settings.mode == OutputMode::Offset;
    std::string text;
    // The second bound keeps the loop inside the store even when the count itself is wrong.
    for (int i = 0; i < table.count && i < kArcCapacity; ++i) {
        if (table.hidden[i]) continue;
        const Curve e = table.entry(i);
        const double y = offset ? e.y + settings.yOffset : e.y;
        // A NaN end fails this comparison, so such an entry is handled as an arc.
        const bool closed = e.end > 719;
        const std::string centreAndRadius =
            "ci " + fixed(e.x, 12) + " " + fixed(y, 12) + " " + fixed(e.radius, 12);
        // This case has to come before the radius test: a closed circle of radius 0 and flatness 1
        // still gets its 3-value record, while an ellipse or arc of radius 0 gets none.
        if (closed && e.flatness == 1) {
            text += centreAndRadius + "\n";
            continue;
        }
        if (e.radius == 0) continue;
        if (!closed && printEqual(e.start, e.end)) continue;
        text += centreAndRadius + " " + fixed(e.start, 12) + " " + fixed(closed ? 0.0 : e.end, 12) +
                " " + fixed(e.flatness, 6) + " " + fixed(e.tilt, 6) + "\n";
    }
    return text;
}

// ---------------------------------------------------------------- model

struct Model {
    // The model is copied before the dry walk and put back after it, so reading state that a walk
    // changes belongs in here; a member of the checker would have to be reset by hand, as
    // laterCircles_ is.
    Settings settings;
    // Attributes.
    int COLOR = 1, TYPE = 1, LAYER = 0, GROUP = 0, MOJIS = 1;
    double MOJI_W = 0, MOJI_H = 0, MOJI_D = 0;
    int MOJI_C = 0;
    int COLORi = kUnset, TYPEi = kUnset, LAYERi = kUnset, GROUPi = kUnset, MOJISi = kUnset;
    // A width of -20 keeps epilogue from expecting a "cn0" record until a style 0 record with a
    // positive width has been taken as the first.
    double MOJIWi = -20.0, MOJIHi = 20.0, MOJIDi = 20.0;
    int MOJICi = kUnset;
    // The colour and line type in force at the first closed circle; both stay 0 when the input has
    // none.
    int COLORw = 0, TYPEw = 0;
    // Current circle.
    double x = 0, y = 0, radius = 0, start = 0, end = 0, flatness = 0, tilt = 0;
    int circleRecords = 0;
    bool tableInUse = false;  // the first closed circle has been stored
    bool tableFull = false;   // the table limit has refused a circle
    bool nonFiniteRead = false;
};

// The unset mark is an ordinary number, so an attribute that really reads 20 counts as not seen
// yet and the next one takes its place: 20 followed by 3 leaves 3.
void firstSeen(int& first, int value) {
    if (first == kUnset) first = value;
}

// Matches one work file against one input. The position in the work file moves forward only over
// text that has been accepted, and the model advances with the input lines, so an object serves
// for a single run. It keeps references to the exchange text and the pass, which must outlive it;
// the settings are copied.
class Checker {
  public:
    Checker(const std::string& exchange, const Settings& settings, const TargetPass& pass)
        : exchange_(exchange),
          output_(pass.output),
          table_(pass.table),
          work_(pass.output.workFile) {
        model_.settings = settings;
        // The offset is added to every y in offset mode, so a NaN there can reach the records
        // although the file's own numbers are finite.
        model_.nonFiniteRead = !std::isfinite(settings.yOffset);
    }

    std::vector<std::string> run() {
        if (!output_.standardOutput.empty()) {
            fail("standard output at trace level 0: " + printable(output_.standardOutput));
        }
        if (output_.circlesStored < 0 || output_.circlesStored > kArcCapacity) {
            fail(format("arc table holds %d entries, capacity %d", output_.circlesStored,
                        kArcCapacity));
        }
        // A dry walk counts the closed circles after the first; the limit
        // messages then tell how many of the last ones were refused.
        const Model initial = model_;
        dry_ = true;
        filterSection();
        dry_ = false;
        // The dry walk has taken the model to the end of the input, so it goes back to the start.
        // Position and echo list need no reset, because expect and echo leave them alone while
        // dry_ is set.
        model_ = initial;
        const int refused = limitMessages();
        if (refused > laterCircles_) {
            fail(
                format("%d limit messages for %d circles after the first", refused, laterCircles_));
            return violations_;
        }
        // With 12 later circles and 3 messages this gives 10: circles 10, 11 and 12 must each have
        // a message, 1 to 9 must have none. With no messages it is 13, which the walk never
        // reaches.
        refusedFrom_ = laterCircles_ - refused + 1;
        laterCircles_ = 0;
        filterSection();
        // Each later section starts where the one before it stopped. After a mismatch that
        // position means nothing, so the rest is left out rather than reported as further errors.
        if (violations_.empty()) writerSection();
        if (violations_.empty()) epilogue();
        if (violations_.empty() && position_ != work_.size()) {
            fail("bytes after the epilogue: " + printable(work_.substr(position_)));
        }
        if (violations_.empty()) tableCount();
        return violations_;
    }

    // Where in the work file the echo of each input line starts (npos when
    // the line is not echoed), for the substitution of look-alike lines.
    std::vector<std::pair<std::size_t, std::size_t>> echoAt;

  private:
    void fail(const std::string& what) {
        // At most eight texts are kept; later ones are dropped, but the list stays non-empty,
        // which is what the callers test.
        if (violations_.size() < 8) violations_.push_back(what);
    }

    // The position never passes the end of the work file, as it advances only over matched text,
    // so substr can't throw; at the end it gives an empty string.
    std::string nextLine() const {
        const std::size_t feed = work_.find('\n', position_);
        return work_.substr(position_,
                            feed == std::string::npos ? std::string::npos : feed + 1 - position_);
    }

    // Advances on a match and stays put on a mismatch, so the message can show the line actually
    // found. In a dry walk it accepts everything without moving. The line number is an index from
    // 0; the writer and epilogue sections pass 0 because no input line belongs to their text.
    bool expect(const std::string& text, const char* what, std::size_t lineNumber) {
        if (dry_) return true;
        if (work_.compare(position_, text.size(), text) == 0) {
            position_ += text.size();
            return true;
        }
        fail(format("input line %zu: expected %s \"", lineNumber, what) + printable(text) +
             "\", found \"" + printable(nextLine()) + "\"");
        return false;
    }

    bool echo(const std::string& line, std::size_t lineNumber) {
        std::string expected = line;
        // The last input line may lack its line feed, but its echo must have one.
        if (expected.empty() || expected.back() != '\n') expected += '\n';
        // Noted before expect moves the position, and in the real walk alone, so that a line is
        // listed once and with the place where its echo begins.
        if (!dry_) echoAt.emplace_back(lineNumber, position_);
        return expect(expected, "echo", lineNumber);
    }

    void noteNonFinite(const double* values, int count) {
        // The flag is never cleared within a walk: values carry over between circle records, so a
        // NaN read early can still turn up in a much later record.
        for (int k = 0; k < count; ++k) {
            if (!finiteAndModest(values[k])) model_.nonFiniteRead = true;
        }
    }

    void filterSection() {
        const std::vector<std::string> lines = logicalLines(exchange_);
        const bool replace = model_.settings.mode == OutputMode::Replace;
        unsigned index = 0;
        // The limit is tested before a line is taken, so a line that begins under it is handled
        // whole: at 49999 pieces, a line of 3 pieces is still read and brings the count to 50002,
        // and then the loop ends.
        for (std::size_t n = 0; n < lines.size() && index < kLines; ++n) {
            const std::string& line = lines[n];
            index += piecesOfLine(line.size());
            const char c0 = line.size() > 0 ? line[0] : '\0';
            const char c1 = line.size() > 1 ? line[1] : '\0';
            const char c2 = line.size() > 2 ? line[2] : '\0';
            bool ok = true;
            // The order of the branches matters, as the last one echoes whatever is left in
            // replace mode. In offset mode an "hq" line matches no branch and leaves nothing
            // behind.
            if (c0 == 'h' && c1 == 'q' && replace) {
                ok = expect("hd\n", "the header", n);
            } else if (c0 == 'h' && (c1 == 's' || c1 == 'c')) {
                // dropped
            } else if (c0 == '#' || c0 == 'z' || (c0 == 'b' && c1 == 'z')) {
                // These lines are echoed in both modes; the other echoes belong to replace mode.
                ok = echo(line, n);
            } else if (c0 == 'c' && c1 == 'n') {
                if (replace) ok = echo(line, n);
                textStyle(line, c2);
            } else if (c0 == 'c' && c1 == 'i') {
                ok = circle(line, n);
            } else if (c0 == 'l' && (c1 == 'g' || c1 == 'y' || c1 == 't' || c1 == 'c')) {
                // Read in offset mode too, although the line isn't echoed there: the headers and
                // the epilogue are built from these values.
                attribute(line, c1);
                if (replace) ok = echo(line, n);
            } else if (replace) {
                ok = echo(line, n);
            }
            if (!ok) return;
        }
    }

    void textStyle(const std::string& line, char c2) {
        Model& m = model_;
        // The zero must be the third character. "cn 0" takes the other branch: the style becomes
        // 0, but no sizes are read, so the first width stays -20 and epilogue expects no style
        // record.
        if (c2 == '0') {
            m.MOJIS = 0;
            // Fields that sscanf doesn't reach keep their values, so a short record repeats the
            // sizes of an earlier one.
            std::sscanf(line.c_str() + 3, "%lf %lf %lf %d", &m.MOJI_W, &m.MOJI_H, &m.MOJI_D,
                        &m.MOJI_C);
            const double read[3] = {m.MOJI_W, m.MOJI_H, m.MOJI_D};
            noteNonFinite(read, 3);
            // The sizes are kept together with the style, and only when this is the first style
            // seen. After an earlier "cn3", a "cn0" changes the current sizes but not the ones
            // epilogue prints.
            if (m.MOJISi == kUnset) {
                m.MOJISi = 0;
                m.MOJIWi = m.MOJI_W;
                m.MOJIHi = m.MOJI_H;
                m.MOJIDi = m.MOJI_D;
                m.MOJICi = m.MOJI_C;
            }
        } else {
            std::sscanf(line.c_str() + 2, "%d", &m.MOJIS);
            firstSeen(m.MOJISi, m.MOJIS);
        }
    }

    void attribute(const std::string& line, char c1) {
        Model& m = model_;
        const char* fields = line.c_str() + 2;
        switch (c1) {
            case 'g':
                // Group and layer are hexadecimal here and in epilogue: "lg1f" stores 31 and comes
                // back as "lg1f". When nothing can be read, the old value stays and may become the
                // first-seen one, so a bare "ly" at the start records layer 0.
                std::sscanf(fields, "%x", reinterpret_cast<unsigned*>(&m.GROUP));
                firstSeen(m.GROUPi, m.GROUP);
                break;
            case 'y':
                std::sscanf(fields, "%x", reinterpret_cast<unsigned*>(&m.LAYER));
                firstSeen(m.LAYERi, m.LAYER);
                break;
            case 't':
                std::sscanf(fields, "%d", &m.TYPE);
                firstSeen(m.TYPEi, m.TYPE);
                break;
            default:
                std::sscanf(fields, "%d", &m.COLOR);
                firstSeen(m.COLORi, m.COLOR);
                break;
        }
    }

    bool circle(const std::string& line, std::size_t n) {
        Model& m = model_;
        const bool replace = m.settings.mode == OutputMode::Replace;
        const char* fields = line.c_str() + 2;
        if (blanksOf(fields) == 3) {
            std::sscanf(fields, "%lf %lf %lf", &m.x, &m.y, &m.radius);
            // A negative mark sends the 3-value form through the same reset as a 7-value record
            // with negative flatness.
            m.flatness = -2;
        } else {
            std::sscanf(fields, "%lf %lf %lf %lf %lf %lf %lf", &m.x, &m.y, &m.radius, &m.start,
                        &m.end, &m.flatness, &m.tilt);
        }
        const double read[7] = {m.x, m.y, m.radius, m.start, m.end, m.flatness, m.tilt};
        // Checked before the reset below, so a NaN in an angle or tilt counts even when the reset
        // then replaces it with 0. Fields carried over from earlier records are looked at again.
        noteNonFinite(read, 7);
        // Arcs count here as well, so a file can use up the circle limit with records that never
        // reach the table.
        m.circleRecords += 1;

        // The reset has to come before the comparison of start and end, or a 3-value record would
        // be taken for an arc whenever the angles carried over differ. Two NaN angles are not
        // equal and therefore make an arc.
        if (m.flatness < 0) {
            m.flatness = 1;
            m.start = 0;
            m.end = 0;
            m.tilt = 0;
        } else if (!(m.start == m.end)) {
            // An arc: never reaches the overlap pass.
            return replace ? echo(line, n) : true;
        }
        // The first closed circle is taken without a look at either limit, even as circle record
        // 20. It also fixes the header values for headersFromFirstCircle.
        if (!m.tableInUse) {
            m.tableInUse = true;
            m.COLORw = m.COLOR;
            m.TYPEw = m.TYPE;
            return true;
        }
        // Refusals are a suffix of the later closed circles: the circle count
        // only grows, and a table that was full stays full.
        ++laterCircles_;
        if (dry_) return true;
        if (laterCircles_ < refusedFrom_) {
            // A circle without a message must have been accepted, which the circle limit allows up
            // to record 15. The table limit can't be tested here, since the number of entries at
            // this moment isn't known.
            if (m.circleRecords > kCircleRecordsMax) {
                fail(format("input line %zu: circle record %d taken past the circle limit", n,
                            m.circleRecords));
                return false;
            }
            return true;
        }
        if (!limitMessage(n)) return false;
        // In replace mode a refused circle isn't lost: its own line follows the message unchanged.
        // An accepted one leaves nothing at this place and appears among the writer's records.
        return replace ? echo(line, n) : true;
    }

    bool limitMessage(std::size_t n) {
        Model& m = model_;
        if (work_.compare(position_, kLimitPrefix.size(), kLimitPrefix) != 0) {
            fail(format("input line %zu: expected the limit message, found \"", n) +
                 printable(nextLine()) + "\"");
            return false;
        }
        std::size_t p = position_ + kLimitPrefix.size();
        long value = 0;
        const std::size_t digitsFrom = p;
        // Nine digits at most keep the value within a 32-bit long: 999999999 still fits. A tenth
        // digit then fails the test for the closing bracket.
        while (p < work_.size() && work_[p] >= '0' && work_[p] <= '9' && p - digitsFrom < 9) {
            value = value * 10 + (work_[p] - '0');
            ++p;
        }
        if (p == digitsFrom || work_.compare(p, 2, ")\n") != 0) {
            fail(format("input line %zu: malformed limit message \"", n) + printable(nextLine()) +
                 "\"");
            return false;
        }
        position_ = p + 2;
        // The count at the end of the pass serves for any message of the table limit, because a
        // full table takes no more entries.
        const int entries = output_.circlesStored;
        // The table limit is tested first and, once reached, refuses every
        // later circle with the same number of entries.
        if (m.tableFull) {
            if (value == entries) return true;
        } else if (m.circleRecords > kCircleRecordsMax && value == m.circleRecords) {
            // When the number fits both limits, it is read as the circle limit and tableFull stays
            // unset; a later message can still set it.
            return true;
        } else if (value == entries && entries >= kTableEntriesMax) {
            m.tableFull = true;
            return true;
        }
        fail(
            format("input line %zu: limit message (%ld) with %d circle records read and %d "
                   "table entries at the end",
                   n, value, m.circleRecords, entries));
        return false;
    }

    // A number as the writer prints it: printf's fixed notation, non-finite
    // values as nan, -nan, inf and -inf.
    bool wellFormedNumber(const std::string& token, int decimals, bool& isNaN) {
        isNaN = token == "nan" || token == "-nan";
        if (isNaN || token == "inf" || token == "-inf") return true;
        if (token.empty()) return false;
        char* end = nullptr;
        const double value = std::strtod(token.c_str(), &end);
        if (end != token.c_str() + token.size()) return false;
        // Printing the value again must give the same text, which rules out missing zeros, a plus
        // sign or an exponent: with 6 decimals "1.5" fails because it prints as "1.500000".
        // "-0.000000" passes, as strtod keeps the sign of zero.
        return format("%.*f", decimals, value) == token;
    }

    void writerSection() {
        const Model& m = model_;
        const bool first = m.settings.headersFromFirstCircle;
        // The blank before the line feed is part of the format. Without headersFromFirstCircle, a
        // colour that was never read is still 20 and gives "lc20 ".
        if (!expect(format("lc%d \n", first ? m.COLORw : m.COLORi), "the colour header", 0)) return;
        if (!expect(format("lt%d \n", first ? m.TYPEw : m.TYPEi), "the line-type header", 0))
            return;
        if (table_) {
            // Every record predicted from the table the target filled.
            if (table_->count != output_.circlesStored) {
                fail(format("table of %d entries reported as %d", table_->count,
                            output_.circlesStored));
                return;
            }
            const std::string records = expectedRecords(*table_, m.settings);
            if (work_.compare(position_, records.size(), records) != 0) {
                // Finds the first differing byte and goes back to the start of its line, so that
                // the message shows whole records. The same offset serves for both texts because
                // they agree up to that byte. If they differ at byte 4 of "ab\ncd", the shown text
                // starts at byte 3.
                std::size_t at = 0;
                while (at < records.size() && position_ + at < work_.size() &&
                       records[at] == work_[position_ + at])
                    ++at;
                const std::size_t from = records.rfind('\n', at == 0 ? 0 : at - 1);
                const std::size_t lineStart = from == std::string::npos || at == 0 ? 0 : from + 1;
                fail("circle records differ from the table's: expected \"" +
                     printable(records.substr(lineStart), 120) + "\", found \"" +
                     printable(work_.substr(position_ + lineStart), 120) + "\"");
                return;
            }
            // A surplus record after the predicted ones isn't noticed here; epilogue then finds it
            // in place of its own text.
            position_ += records.size();
            return;
        }
        int records = 0;
        // Without a table only the form of the records can be judged. No record of the epilogue
        // begins with "ci ", so the prefix marks where this section ends.
        while (work_.compare(position_, 3, "ci ") == 0) {
            const std::string line = nextLine();
            position_ += line.size();
            ++records;
            if (line.back() != '\n') {
                fail("circle record without line end: " + printable(line));
                return;
            }
            std::vector<std::string> fields;
            std::size_t start = 3;
            for (;;) {
                const std::size_t blank = line.find(' ', start);
                if (blank == std::string::npos) {
                    // The last field stops before the line feed. Two blanks in a row make an empty
                    // field, which spoils the field count or fails the number test.
                    fields.push_back(line.substr(start, line.size() - 1 - start));
                    break;
                }
                fields.push_back(line.substr(start, blank - start));
                start = blank + 1;
            }
            if (fields.size() != 3 && fields.size() != 7) {
                fail(format("circle record with %zu fields: ", fields.size()) + printable(line));
                return;
            }
            for (std::size_t k = 0; k < fields.size(); ++k) {
                bool isNaN = false;
                // The first five fields carry 12 decimals, flatness and tilt 6, as in
                // expectedRecords.
                if (!wellFormedNumber(fields[k], k < 5 ? 12 : 6, isNaN)) {
                    fail(format("circle record field %zu malformed: ", k + 1) + printable(line));
                    return;
                }
                // Only NaN is tied to the input. An infinity may come from finite numbers, for
                // instance when a y of 1e308 is raised by an offset of 1e308.
                if (isNaN && !m.nonFiniteRead) {
                    fail("NaN written though every number read was finite: " + printable(line));
                    return;
                }
            }
        }
        // Fewer records than entries are normal, since hidden entries, zero radii and arcs with
        // equal ends are not written.
        if (records > output_.circlesStored) {
            fail(format("%d circle records written from %d table entries", records,
                        output_.circlesStored));
        }
    }

    void epilogue() {
        const Model& m = model_;
        if (m.MOJIWi > 0) {
            if (!expect(format("cn0 %.2f %.2f %.2f %d\n", m.MOJIWi, m.MOJIHi, m.MOJIDi, m.MOJICi),
                        "the text style 0 record", 0)) {
                return;
            }
        }
        // Style 0 was dealt with above, and the unset mark 20 lies beyond 10, so a file without a
        // style record gets none here.
        if (m.MOJISi != 0 && m.MOJISi <= 10) {
            if (!expect(format("cn%d\n", m.MOJISi), "the text style record", 0)) return;
        }
        // These four lines are expected whether or not the attributes were read. An unset one
        // shows its mark: group and layer as hexadecimal 14, line type and colour as 20.
        expect(format("lg%x\nly%x\nlt%d\nlc%d\n", static_cast<unsigned>(m.GROUPi),
                      static_cast<unsigned>(m.LAYERi), m.TYPEi, m.COLORi),
               "the attribute records", 0);
    }

    void tableCount() {
        const Model& m = model_;
        if (m.tableFull && output_.circlesStored < kTableEntriesMax) {
            fail(format("table limit reached with %d entries", output_.circlesStored));
        }
        // The first closed circle is always stored, so the table is empty exactly when the input
        // has no closed circle.
        if (!m.tableInUse && output_.circlesStored != 0) {
            fail(format("no closed circle read, table holds %d", output_.circlesStored));
        }
        if (m.tableInUse && output_.circlesStored < 1) fail("closed circle read, table empty");
    }

    // Lines of the work file that begin like the limit message.
    int limitMessages() const {
        // An echoed input line with the same beginning would be counted too and shift the first
        // refused circle, so look-alikes must be replaced before the checker runs.
        int count = 0;
        for (std::size_t at = 0; at < work_.size();) {
            if (work_.compare(at, kLimitPrefix.size(), kLimitPrefix) == 0) ++count;
            const std::size_t feed = work_.find('\n', at);
            if (feed == std::string::npos) break;
            at = feed + 1;
        }
        return count;
    }

    const std::string& exchange_;
    const PassOutput& output_;
    const std::optional<ArcTable>& table_;
    const std::string& work_;
    Model model_;
    std::size_t position_ = 0;
    std::vector<std::string> violations_;
    bool dry_ = false;
    int laterCircles_ = 0;  // closed circles after the first, so far
    int refusedFrom_ = 1;   // the first of them that a limit refused
};

// A line that begins with "h#" could be taken for a limit message when it
// is echoed. Such lines are neither attributes nor circles, so turning the
// '#' into 'x' changes nothing but the echo's second byte.
bool hasLookAlikes(const std::string& exchange, std::string& substituted) {
    // Works on a copy and changes one byte at a time, so line lengths, piece counts and the places
    // of the echoes stay as they were. An "hx" line falls into the same branch of filterSection as
    // "h#".
    substituted = exchange;
    bool any = false;
    for (std::size_t start = 0; start < substituted.size();) {
        if (substituted[start] == 'h' && start + 1 < substituted.size() &&
            substituted[start + 1] == '#') {
            substituted[start + 1] = 'x';
            any = true;
        }
        const std::size_t feed = substituted.find('\n', start);
        if (feed == std::string::npos) break;
        start = feed + 1;
    }
    return any;
}

}  // namespace

// The same entries, bit for bit, the same marks and the same count.
// (Entries in use are compared as curves: their stores may differ.)
bool sameTable(const ArcTable& a, const ArcTable& b) {
    // Equal count and capacity come first, because both loops take their bounds from the first
    // table and index the second with them.
    if (a.count != b.count || a.capacity() != b.capacity()) return false;
    // Stricter than ==, which would let 0.0 pass for -0.0, and it accepts NaNs with the same bits.
    auto sameBits = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    for (int i = a.count; i < a.capacity(); ++i) {
        // Beyond the entries in use: what is held there, curve by id.
        const ArcTable::Saved p = a.saved(i);
        const ArcTable::Saved q = b.saved(i);
        if (p.curve != q.curve || !sameBits(p.angles.start, q.angles.start) ||
            !sameBits(p.angles.end, q.angles.end) || p.hidden != q.hidden) {
            return false;
        }
    }
    for (int i = 0; i < a.count; ++i) {
        const Curve p = a.entry(i);
        const Curve q = b.entry(i);
        if (!sameBits(p.x, q.x) || !sameBits(p.y, q.y) || !sameBits(p.radius, q.radius) ||
            !sameBits(p.flatness, q.flatness) || !sameBits(p.tilt, q.tilt) ||
            !sameBits(p.start, q.start) || !sameBits(p.end, q.end) ||
            p.attributeSet != q.attributeSet || a.hidden[i] != b.hidden[i]) {
            return false;
        }
    }
    return true;
}

// The lines of a text, each with its line feed.
std::vector<std::string> linesOf(const std::string& text) {
    // Unlike logicalLines this keeps a CR, because it cuts up output whose bytes are to be
    // compared as they are.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t feed = text.find('\n', start);
        const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The first line holds the switches and the rest is the exchange text. Without a line feed the
// whole input is switches and the exchange text is empty. Runs of blanks produce no empty
// arguments, so callers may look at an argument's first character; from the 65th argument on the
// rest is dropped.
FuzzCase splitInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t feed = bytes.find('\n');
    const std::string commandLine = bytes.substr(0, feed);
    FuzzCase result;
    if (feed != std::string::npos) result.exchange = bytes.substr(feed + 1);
    std::size_t start = 0;
    while (start <= commandLine.size() && result.arguments.size() < 64) {
        std::size_t blank = commandLine.find(' ', start);
        if (blank == std::string::npos) blank = commandLine.size();
        if (blank > start) result.arguments.push_back(commandLine.substr(start, blank - start));
        start = blank + 1;
    }
    return result;
}

SwitchModel modelSwitches(const std::vector<std::string>& arguments) {
    SwitchModel model;
    Settings& s = model.settings;
    for (const std::string& whole : arguments) {
        // Anything after a NUL byte is cut off, so the model reads the same characters as the
        // handler, which is given c_str().
        const std::string argument(whole.c_str());  // the switch handler sees a C string
        if (argument.empty() || (argument[0] != '-' && argument[0] != '/')) continue;
        char letter = argument.size() > 1 ? argument[1] : '\0';
        if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
        const std::string value = argument.size() > 2 ? argument.substr(2) : "";
        // Large numbers are clamped, not wrapped, and the difference shows: 4294967298 becomes
        // 2147483647, which leaves 3 when divided by 4 and means offset mode, while wrapping to 32
        // bits would give 2 and replace mode.
        long long number = std::strtoll(value.c_str(), nullptr, 10);
        if (number > INT_MAX) number = INT_MAX;
        if (number < INT_MIN) number = INT_MIN;
        const int integer = static_cast<int>(number);
        switch (letter) {
            case 'a':
                if (!value.empty()) s.yOffset = std::strtod(value.c_str(), nullptr);
                break;
            case 'c':
                // The remainder of a negative odd number is -1, so "-c-3" switches this off while
                // "-c3" switches it on.
                if (!value.empty()) s.headersFromFirstCircle = integer % 2 == 1;
                break;
            case 'h':
                // "-h6" selects replace mode, as 6 % 4 is 2; "-h-2" leaves -2 and selects offset
                // mode. A bare "-h" keeps the mode set so far.
                if (!value.empty())
                    s.mode = integer % 4 == 2 ? OutputMode::Replace : OutputMode::Offset;
                break;
            case 't':
                // Only the first character counts, so "-t25" means level 2. A bare "-t" sets the
                // level back to 0, where the switches above would keep their setting.
                s.traceLevel =
                    (!value.empty() && value[0] >= '1' && value[0] <= '3') ? value[0] - '0' : 0;
                break;
            case 'b':
            case 'd':
            case 'e':
            case 'm':
            case 's':
            case 'w':
                // Accepted letters that change none of the modelled settings and bring no message.
                break;
            default:
                model.standardError += kIllegalOption;
                break;
        }
        // Tested after every switch, not just after "-t": "-t3 -c1" produces the echo twice.
        if (s.traceLevel > 2) model.standardOutput += kOptionEcho;
    }
    return model;
}

TargetPass runWholePassTarget(const std::string& exchange, const Settings& settings) {
    // No table is handed over, so writerSection judges the form of the circle records and not
    // their values.
    return {runInMemory(exchange, settings), std::nullopt};
}

std::vector<std::string> checkPlainPass(const std::string& exchange, const Settings& settings,
                                        const TargetPass& pass, PassRunner runner) {
    // The checker has no model of trace lines and would report them as mismatches, so a traced
    // pass must go through checkTracedPass.
    if (settings.traceLevel != 0) return {"checkPlainPass needs trace level 0"};
    const PassOutput& output = pass.output;
    std::string substituted;
    if (!hasLookAlikes(exchange, substituted)) return Checker(exchange, settings, pass).run();

    // Check the pass over the substituted input, then require the real
    // output to be that one with the original bytes in the echoes.
    const TargetPass otherPass = runner(substituted, settings);
    const PassOutput& other = otherPass.output;
    Checker checker(substituted, settings, otherPass);
    std::vector<std::string> violations = checker.run();
    if (!violations.empty()) return violations;
    // Starts from the output that has just passed the check and puts the original second byte back
    // at each echo, which gives what the real input must have produced. The line indexes fit both
    // texts because the substitution moves no line feed.
    std::string expected = other.workFile;
    const std::vector<std::string> originals = logicalLines(exchange);
    for (const auto& [lineNumber, at] : checker.echoAt) {
        // Covers every echoed line that begins with 'h'; where nothing was substituted, the byte
        // is simply written over with itself.
        if (originals[lineNumber].size() > 1 && originals[lineNumber][0] == 'h') {
            expected[at + 1] = originals[lineNumber][1];
        }
    }
    if (expected != output.workFile)
        violations.push_back(
            "output differs where only the echo of a "
            "line beginning with \"h#\" may differ");
    if (other.circlesStored != output.circlesStored) {
        violations.push_back("table size changed with the bytes of a line that is only echoed");
    }
    return violations;
}

std::vector<std::string> checkPlainPass(const std::string& exchange, const Settings& settings,
                                        const PassOutput& output) {
    return checkPlainPass(exchange, settings, TargetPass{output, std::nullopt}, runWholePassTarget);
}

std::vector<std::string> checkTracedPass(const TargetPass& traced, const TargetPass& plain) {
    // Tables can be compared only when the runner supplied both; otherwise the work files and the
    // entry counts decide.
    std::vector<std::string> violations = checkTracedPass(traced.output, plain.output);
    if (traced.table && plain.table && !sameTable(*traced.table, *plain.table)) {
        violations.push_back("trace level changes the table's entries");
    }
    return violations;
}

std::vector<std::string> checkTracedPass(const PassOutput& traced, const PassOutput& plain) {
    std::vector<std::string> violations;
    if (traced.circlesStored != plain.circlesStored) {
        violations.push_back(format("trace level changes the table: %d entries, %d without tracing",
                                    traced.circlesStored, plain.circlesStored));
    }
    // The plain lines in order within the traced ones; every line left over
    // must be a trace line. (The multiset left over does not depend on which
    // matching is chosen, so the greedy one decides.)
    const std::vector<std::string> with = linesOf(traced.workFile);
    const std::vector<std::string> without = linesOf(plain.workFile);
    // Counts the plain lines found so far. For plain lines A, B and traced lines A, #, B it goes
    // to 1, skips the trace line and ends at 2.
    std::size_t k = 0;
    for (const std::string& line : with) {
        if (k < without.size() && line == without[k]) {
            ++k;
        } else if (line.empty() || line[0] != '#' || line.back() != '\n') {
            violations.push_back(
                "traced work file has a line that is neither in the plain result "
                "nor a trace line: " +
                printable(line));
            break;
        }
    }
    // Anything short of the full count means that a plain line is missing or out of order. It also
    // holds after the break above, so a single stray line can bring two messages.
    if (k != without.size()) {
        violations.push_back("line of the plain result missing when traced: " +
                             printable(without[k]));
    }
    for (const std::string& line : linesOf(traced.standardOutput)) {
        // Standard output may hold empty lines besides those with '#'; the work file may not,
        // unless the plain result has them too.
        if (line.back() != '\n' || (line != "\n" && line[0] != '#')) {
            violations.push_back("standard output has a line that is no trace line: " +
                                 printable(line));
            break;
        }
    }
    return violations;
}

std::vector<std::string> checkInput(const std::uint8_t* data, std::size_t size, PassRunner runner) {
    const FuzzCase input = splitInput(data, size);
    Settings settings;
    StringSink out;
    StringSink err;
    // The real handler gets the arguments one by one on a single Settings object, so later
    // switches override earlier ones just as in the model. Words without '-' or '/' are passed
    // over on both sides.
    for (const std::string& argument : input.arguments) {
        if (argument[0] == '-' || argument[0] == '/')
            applySwitch(settings, argument.c_str(), out, err);
    }
    const SwitchModel model = modelSwitches(input.arguments);
    std::vector<std::string> violations;
    const Settings& m = model.settings;
    // The offset goes through sameDouble because "-anan" gives NaN, which would never equal
    // itself.
    if (settings.mode != m.mode || settings.headersFromFirstCircle != m.headersFromFirstCircle ||
        settings.traceLevel != m.traceLevel || !sameDouble(settings.yOffset, m.yOffset)) {
        violations.push_back(
            format("switches give h=%d c=%d t=%d a=%g, expected h=%d c=%d t=%d a=%g",
                   settings.mode == OutputMode::Replace, settings.headersFromFirstCircle,
                   settings.traceLevel, settings.yOffset, m.mode == OutputMode::Replace,
                   m.headersFromFirstCircle, m.traceLevel, m.yOffset));
    }
    if (out.text != model.standardOutput) {
        violations.push_back("option echo differs: " + printable(out.text));
    }
    if (err.text != model.standardError) {
        violations.push_back("switch messages differ: " + printable(err.text));
    }
    // With wrong settings the pass would be held against the wrong expectations, so it isn't run
    // at all.
    if (!violations.empty()) return violations;

    const TargetPass result = runner(input.exchange, settings);
    if (settings.traceLevel == 0) return checkPlainPass(input.exchange, settings, result, runner);

    // The untraced run has to hold up first: checkTracedPass uses it as its measure and would
    // otherwise blame tracing for an error that both runs share.
    Settings plainSettings = settings;
    plainSettings.traceLevel = 0;
    const TargetPass plain = runner(input.exchange, plainSettings);
    violations = checkPlainPass(input.exchange, plainSettings, plain, runner);
    if (!violations.empty()) return violations;
    return checkTracedPass(result, plain);
}

void reportViolations(const std::vector<std::string>& violations) {
    if (violations.empty()) return;
    for (const std::string& violation : violations)
        std::fprintf(stderr, "INVARIANT: %s\n", violation.c_str());
    // Flushed by hand because abort need not write out buffered text. The abort is what makes the
    // fuzzer record the input as a crash.
    std::fflush(stderr);
    std::abort();
}

}  // namespace discveil::fuzz
