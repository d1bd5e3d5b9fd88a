/*
 * Lays a stack of curves one by one through the overlap pass, writes the resulting table and tests
 * both against rules that hold whatever the input. After every curve the table is compared with a
 * snapshot taken before it, so a broken rule is tied to the curve that broke it. The written text
 * is then parsed back into records, matched to the curves by printed centre and radius, and
 * compared with a visible set computed separately by geomcheck. Differences close to a later
 * outline are tolerated, within bands from one shared formula. The geometric comparison runs only
 * when the checks before it found nothing.
 */
#include "scene_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analytic.h"
#include "conic.h"
#include "ellipse_check.h"
#include "occlusion/overlap_pass.h"
#include "pass/writer.h"
#include "pass_check.h"
#include "records/attributes.h"
#include "records/settings.h"
#include "text/text_sink.h"
#include "text/trace.h"

namespace discveil::fuzz {
namespace {

using geomcheck::ArcSet;
using geomcheck::Circle;
using geomcheck::Real;

// "h# " and "the circle envelope limit was exceeded" in Shift_JIS, then "(".
const std::string kLimitPrefix =
    "h# \x89\x7E\x82\xCC\x95\xEF\x97\x8D\x8F\x88\x97\x9D\x82\xCC\x8C\xC0\x93\x78\x82\xF0"
    "\x89\x7A\x82\xA6\x82\xDC\x82\xB5\x82\xBD(";
// Least entry count a limit message may carry: with fewer entries the message is a violation even
// when its text is right.
constexpr int kTableLimitEntries = 30;
// The headers of a run that read no attribute record.
const std::string kHeaders = "lc20 \nlt20 \n";

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Centre, flatness and tilt: what no pass changes in an entry.
bool sameShape(const Curve& a, const Curve& b) {
    // The radius is left out because a pass may set it to 0; radiusKeptOrRemoved judges it. Start
    // and end are left out because a pass may trim them.
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.flatness, b.flatness) &&
           sameBits(a.tilt, b.tilt);
}

// The radius an entry may have after one of shape `from`: the same, or 0.
bool radiusKeptOrRemoved(const Curve& from, const Curve& entry) {
    // A radius of 0 is how an entry is removed in place, so that later entries keep their index;
    // the plain comparison accepts either sign of zero.
    return sameBits(entry.radius, from.radius) || entry.radius == 0;
}

bool finite(const Curve& e) {
    for (double v : {e.x, e.y, e.radius, e.flatness, e.tilt, e.start, e.end}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

std::string describe(const Curve& e) {
    // 17 significant digits are enough to read each double back exactly.
    return format("(%.17g, %.17g) r %.17g flat %.17g tilt %.17g [%.17g, %.17g]", e.x, e.y, e.radius,
                  e.flatness, e.tilt, e.start, e.end);
}

// The limit messages of a plain work file, before the headers: every one
// must carry the final entry count, at least the table limit.
void checkLimitMessages(const std::string& work, int refused, int entries,
                        std::vector<std::string>& violations) {
    int messages = 0;
    for (const std::string& line : linesOf(work)) {
        if (line.compare(0, kLimitPrefix.size(), kLimitPrefix) != 0) continue;
        ++messages;
        // One count fits all messages: a refused curve must leave the table as it was, and no
        // curve may be taken after a refusal, so the count at the first refusal is also the final
        // one.
        const std::string expected = kLimitPrefix + std::to_string(entries) + ")\n";
        if (line != expected || entries < kTableLimitEntries) {
            violations.push_back(format("limit message with %d entries: ", entries) + line);
        }
    }
    // With 40 curves of which the first 35 were taken, exactly 5 messages are due, one for each
    // refused curve.
    if (messages != refused) {
        violations.push_back(format("%d limit messages for %d refused curves", messages, refused));
    }
}

// One circle record as the writer wrote it.
struct Record {
    // Kept as text, since curves are recognised by their printed digits: x, y and radius, and for
    // the long form also start, end, flatness and tilt.
    std::vector<std::string> fields;
    std::string line;
};

// Parses the token and prints it again with the same number of decimals; only an identical text
// passes. This rejects "1.5" where 6 decimals are due (it prints as "1.500000"), as well as
// exponents, a leading plus sign and trailing characters.
bool wellFormed(const std::string& token, int decimals) {
    if (token.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    if (end != token.c_str() + token.size() || !std::isfinite(value)) return false;
    return format("%.*f", decimals, value) == token;
}

// The records after the headers of a plain work file; anything else there,
// a malformed field or a non-finite number is a violation.
std::vector<Record> parseRecords(const std::string& work, std::vector<std::string>& violations) {
    std::vector<Record> records;
    // Whatever precedes the headers, such as limit messages, is skipped here and judged by
    // checkLimitMessages.
    const std::size_t at = work.find(kHeaders);
    if (at == std::string::npos) {
        violations.push_back("no headers in the work file");
        return records;
    }
    for (const std::string& line : linesOf(work.substr(at + kHeaders.size()))) {
        Record record;
        record.line = line;
        // The prefix test comes first, so back() is not reached for an empty line. The newline
        // test catches a last record that was cut short.
        if (line.compare(0, 3, "ci ") != 0 || line.back() != '\n') {
            violations.push_back("not a circle record after the headers: " + line);
            return records;
        }
        std::size_t start = 3;
        for (;;) {
            const std::size_t blank = line.find(' ', start);
            if (blank == std::string::npos) {
                // The last field ends before the newline: in "ci 1 2 3\n" it starts at 7 and the
                // size is 9, which leaves 9 - 1 - 7 = 1 character. Two blanks in a row give an
                // empty field, which wellFormed rejects.
                record.fields.push_back(line.substr(start, line.size() - 1 - start));
                break;
            }
            record.fields.push_back(line.substr(start, blank - start));
            start = blank + 1;
        }
        const std::size_t n = record.fields.size();
        bool ok = n == 3 || n == 7;
        // Centre, radius, start and end carry 12 decimals, flatness and tilt 6.
        for (std::size_t k = 0; ok && k < n; ++k) ok = wellFormed(record.fields[k], k < 5 ? 12 : 6);
        if (!ok) {
            violations.push_back("malformed circle record: " + line);
            return records;
        }
        records.push_back(record);
    }
    return records;
}

constexpr Real kDegree = geomcheck::kPi / 180;

// Exact on purpose: a flatness that differs from 1 in the last bit already takes the ellipse path
// and its wider band.
bool isCircle(const Curve& c) { return c.flatness == 1; }

geomcheck::Curve conicCurve(const Curve& c) { return {c.x, c.y, c.radius, c.flatness, c.tilt}; }

// The parameter angles of circle c whose points lie within delta of the
// outline of `later`: inside the disc grown by delta, outside the one
// shrunk by delta.
ArcSet bandOn(const Circle& c, const Circle& later, double delta) {
    ArcSet band = geomcheck::coveredArc(c, {later.x, later.y, later.r + delta});
    // If the later circle is no larger than delta, there is no shrunk disc to cut out and the
    // whole grown disc is the band. Otherwise a ring remains, for radius 10 and delta 0.5 the one
    // from 9.5 to 10.5.
    if (later.r > delta) {
        band = band.intersect(
            geomcheck::coveredArc(c, {later.x, later.y, later.r - delta}).complement());
    }
    return band;
}

// A lower bound of the distance from p to the outline of c: for a point q
// on it, |p - q| >= b |N(p) - N(q)| = b |N(p) - 1|, with N the norm in c's
// own axes scaled by its semi-axes and b the smaller semi-axis.
Real distanceBelow(const geomcheck::Curve& c, std::pair<Real, Real> p) {
    const Real b = static_cast<Real>(c.r) * std::min(1.0, c.flat);
    // insideValue is 0 on the outline, so adding 1 gives the squared norm; the clamp keeps a
    // rounding error below zero out of the square root. With r 10 and flatness 0.5, a point on the
    // long axis 12 from the centre has norm 1.2 and a bound of 5 * 0.2 = 1, where the true
    // distance is 2.
    const Real norm = std::sqrt(std::max(Real(0), geomcheck::insideValue(c, p) + 1));
    return b * std::fabs(norm - 1);
}

// Turns radians back into degrees and takes the shift off again, so the angles read like those in
// the records. At most four pieces are listed.
std::string describePieces(const ArcSet& set, Real radius, Real shift) {
    std::string text;
    int shown = 0;
    for (const auto& piece : set.components()) {
        if (shown++ == 4) {
            text += " ...";
            break;
        }
        text += format(" [%.9f, %.9f] deg (%.3g long)",
                       static_cast<double>(piece.first / kDegree - shift),
                       static_cast<double>(piece.second / kDegree - shift),
                       static_cast<double>((piece.second - piece.first) * radius));
    }
    return text;
}

// What the records say of each curve: the union of its arcs, and their
// total length, in parameter angles (for circles: polar angles, the tilt
// added). False when the records do not name the curves apart.
struct Written {
    std::vector<ArcSet> sets;
    std::vector<ArcSet> twice;  // what more than one record draws
};

// Curves are matched by the text of x, y and radius, which works because wellFormed has already
// pinned the number of decimals. If two curves print alike, even with different flatness or tilt,
// a record could belong to either, so nothing is attributed and false is returned without a
// violation.
bool attribute(const std::vector<Curve>& curves, const std::vector<Record>& records,
               bool polarAngles, Written& written, std::vector<std::string>& violations) {
    const std::size_t n = curves.size();
    std::vector<std::string> names;
    for (const Curve& c : curves) names.push_back(format("%.12f %.12f %.12f", c.x, c.y, c.radius));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (names[i] == names[j]) return false;
        }
    }
    written.sets.assign(n, ArcSet());
    written.twice.assign(n, ArcSet());
    for (const Record& record : records) {
        const std::string name = record.fields[0] + " " + record.fields[1] + " " + record.fields[2];
        const auto found = std::find(names.begin(), names.end(), name);
        if (found == names.end()) {
            // The other records are still attributed, so one stray record does not hide what the
            // rest get wrong.
            violations.push_back("record of no curve of the stack: " + record.line);
            continue;
        }
        const std::size_t i = static_cast<std::size_t>(found - names.begin());
        const Curve& c = curves[i];
        ArcSet piece;
        if (record.fields.size() == 3) {
            if (!isCircle(c))
                violations.push_back("an ellipse written as a circle: " + record.line);
            piece = ArcSet::whole();
        } else {
            if (record.fields[5] != format("%.6f", c.flatness) ||
                record.fields[6] != format("%.6f", c.tilt)) {
                // Reported, but the arc is still added below; otherwise the same fault would show
                // up a second time as a missing arc.
                violations.push_back("written with another flatness or tilt: " + record.line);
            }
            const double start = std::strtod(record.fields[3].c_str(), nullptr);
            const double end = std::strtod(record.fields[4].c_str(), nullptr);
            if (start == end) {
                piece = ArcSet::whole();  // read back, a closed curve
            } else {
                // The exact tilt, not its 6 printed decimals.
                const Real shift = polarAngles ? static_cast<Real>(c.tilt) : 0;
                // Record angles count from the curve's own axis. Circles are compared in polar
                // angles, so their tilt is added: a start of -30 with tilt 90 becomes 60 degrees.
                // Ellipse parameters stay unshifted.
                const Real s = (static_cast<Real>(start) + shift) * kDegree;
                // Whole turns are added until the end is not before the start: 350 to 10 degrees
                // becomes 350 to 370.
                Real e = (static_cast<Real>(end) + shift) * kDegree;
                while (e < s) e += geomcheck::kTwoPi;
                piece.addArc(s, e);
            }
        }
        // The overlap has to be taken before the union below, or each piece would overlap itself.
        // Pieces of 0 to 90 and 60 to 120 degrees leave 60 to 90 in twice.
        written.twice[i] = written.twice[i].unite(written.sets[i].intersect(piece));
        written.sets[i] = written.sets[i].unite(piece);
    }
    return true;
}

// Sets the rounding part of the band, which grows with the distance from the origin.
double largestCoordinate(const Curve& a, const Curve& b) {
    return std::max(std::max(std::fabs(a.x), std::fabs(a.y)),
                    std::max(std::fabs(b.x), std::fabs(b.y)));
}

// One ellipse in the pair is enough to select the wider ellipse band.
double band(const Curve& c, const Curve& later) {
    return outlineBand(largestCoordinate(c, later), c.radius, later.radius,
                       !isCircle(c) || !isCircle(later));
}

// Twice the widest band of curve i, the bands of a circle on its own if
// no curve lies above it.
double pieceTolerance(const std::vector<Curve>& curves, std::size_t i) {
    // For a circle of radius 10 with nothing above it the result is 2 * 1.5 * (1e-5 + 1e-11),
    // about 3e-5.
    double widest = outlineBand(0, curves[i].radius, 0, !isCircle(curves[i]));
    for (std::size_t j = i + 1; j < curves.size(); ++j)
        widest = std::max(widest, band(curves[i], curves[j]));
    return 2 * widest;
}

// The longest piece of `wrong` (parameter angles of curve i) that lies
// surely outside the band of every later outline, drawing units along the
// curve at least. Each sample at distance D_j from later outline j (below)
// with band delta_j has every point within min_j (D_j - delta_j) of it
// outside the bands as well, and the curve moves at most its larger
// semi-axis per radian.
Real longestOutsideBands(const std::vector<Curve>& curves, std::size_t i, const ArcSet& wrong,
                         Real tolerance) {
    const geomcheck::Curve c = conicCurve(curves[i]);
    const Real fast = c.r * std::max(1.0, c.flat);
    const Real slow = c.r * std::min(1.0, c.flat);
    Real longest = 0;
    for (const auto& piece : wrong.components()) {
        const Real length = piece.second - piece.first;
        // Even at the larger semi-axis per radian this piece cannot exceed the tolerance, so it
        // needs no samples.
        if (length * fast <= tolerance) continue;
        // Aims at a spacing of a sixteenth of the tolerance, between 16 and 8192 samples. A piece
        // 0.01 long with tolerance 3e-5 gets 5333.
        const int samples = static_cast<int>(
            std::min<Real>(8192, std::max<Real>(16, length * fast * 16 / tolerance)));
        Real runStart = 0;
        Real runEnd = -1;  // no run yet
        // Measures a run with the smaller semi-axis, the least the curve moves per radian, so the
        // length is never overstated.
        auto close = [&] {
            if (runEnd > runStart) longest = std::max(longest, (runEnd - runStart) * slow);
        };
        for (int k = 0; k < samples; ++k) {
            const Real t = piece.first + length * (k + Real(0.5)) / samples;
            const auto p = geomcheck::curvePoint(c, t);
            // With no later curve the excess stays infinite and the clamps below let one sample
            // cover the entire piece.
            Real excess = INFINITY;
            for (std::size_t j = i + 1; j < curves.size(); ++j) {
                excess = std::min(excess, distanceBelow(conicCurve(curves[j]), p) -
                                              static_cast<Real>(band(curves[i], curves[j])));
            }
            // A sample within the band of some later outline proves nothing and extends no run.
            if (!(excess > 0)) continue;
            const Real from = std::max(piece.first, t - excess / fast);
            const Real to = std::min(piece.second, t + excess / fast);
            // Intervals that touch or overlap merge into one run; a gap ends the run, since the
            // points in it are not known to be outside the bands.
            if (from <= runEnd) {
                runEnd = std::max(runEnd, to);
            } else {
                close();
                runStart = from;
                runEnd = to;
            }
        }
        close();
    }
    return longest;
}

// Circles need no sampling, because the bands themselves are arcs and can be subtracted exactly.
// The symmetric difference catches both missing arcs and arcs drawn where the circle is covered.
// The longest single piece counts, not the sum, so many slivers at band edges do not add up to a
// violation.
std::vector<std::string> circleViolations(const std::vector<Curve>& curves,
                                          const Written& written) {
    std::vector<std::string> violations;
    std::vector<Circle> stack;
    for (const Curve& c : curves) stack.push_back({c.x, c.y, c.radius});
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const Circle& c = stack[i];
        const ArcSet expected = geomcheck::visibleArc(stack, static_cast<int>(i));
        ArcSet bands;
        // Only later circles matter, as a curve is covered by those laid after it.
        for (std::size_t j = i + 1; j < stack.size(); ++j)
            bands = bands.unite(bandOn(c, stack[j], band(curves[i], curves[j])));
        const ArcSet outside = bands.complement();
        const ArcSet wrong = written.sets[i].symmetricDifference(expected).intersect(outside);
        Real worst = 0;
        for (Real length : wrong.componentLengths()) worst = std::max(worst, length * c.r);
        Real twice = 0;
        for (Real length : written.twice[i].intersect(outside).componentLengths())
            twice = std::max(twice, length * c.r);
        const double tolerance = pieceTolerance(curves, i);
        const Real tilt = static_cast<Real>(curves[i].tilt);
        if (worst > tolerance) {
            violations.push_back(
                format("circle %zu: written arcs off its visible set by %.6g beyond the outline "
                       "bands; visible",
                       i, static_cast<double>(worst)) +
                describePieces(expected, c.r, tilt) + "; written" +
                describePieces(written.sets[i], c.r, tilt) + "; wrong" +
                describePieces(wrong, c.r, tilt));
        }
        if (twice > tolerance) {
            violations.push_back(format("circle %zu: %.6g of it written twice beyond the bands", i,
                                        static_cast<double>(twice)));
        }
    }
    return violations;
}

// Same comparison as for circles, but the bands are not subtracted as arcs; longestOutsideBands
// samples the differing pieces instead. Its results are lower bounds, so a reported length is
// really there, while a slightly longer true one may go unreported.
std::vector<std::string> conicViolations(const std::vector<Curve>& curves, const Written& written) {
    std::vector<std::string> violations;
    std::vector<geomcheck::Curve> stack;
    for (const Curve& c : curves) stack.push_back(conicCurve(c));
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const ArcSet expected = geomcheck::visibleParameters(stack, static_cast<int>(i));
        const ArcSet wrong = written.sets[i].symmetricDifference(expected);
        const double tolerance = pieceTolerance(curves, i);
        const Real worst = longestOutsideBands(curves, i, wrong, tolerance);
        const Real radius = stack[i].r;
        if (worst > tolerance) {
            violations.push_back(
                format("curve %zu: written arcs off its visible set by at least %.6g beyond the "
                       "outline bands; visible",
                       i, static_cast<double>(worst)) +
                describePieces(expected, radius, 0) + "; written" +
                describePieces(written.sets[i], radius, 0) + "; differing" +
                describePieces(wrong, radius, 0));
        }
        const Real twice = longestOutsideBands(curves, i, written.twice[i], tolerance);
        if (twice > tolerance) {
            violations.push_back(
                format("curve %zu: at least %.6g of it written twice beyond the "
                       "bands",
                       i, static_cast<double>(twice)));
        }
    }
    return violations;
}

// Writes each curve with equal start and end, the closed form, and with enough digits to reproduce
// the failing stack bit for bit.
std::string sceneText(const std::vector<Curve>& curves) {
    std::string text;
    for (const Curve& c : curves) {
        text += format("ci %.17g %.17g %.17g 0 0 %.17g %.17g\n", c.x, c.y, c.radius, c.flatness,
                       c.tilt);
    }
    return text;
}

}  // namespace

// Relies on the layout a pass leaves behind: the n earlier entries keep their indices, the new
// curve is entry n, and pieces split off earlier entries follow from n + 1.
void PassChecks::afterPass(int k, const Curve& curve, const ArcTable& before, const ArcTable& after,
                           bool taken) {
    if (!taken) {
        refused_ = true;
        if (!sameTable(before, after)) fail(k, "refused, yet the table changed");
        return;
    }
    if (refused_) fail(k, "taken after an earlier curve was refused");
    const int n = before.count;
    // Up to two further pieces per earlier entry, plus the new curve: after a pass over 2 entries
    // the count must lie between 3 and 7.
    const int most = n == 0 ? 1 : 3 * n + 1;
    if (after.count < n + 1 || after.count > most) {
        fail(k, format("count %d after a pass over %d entries", after.count, n));
        // The checks below read entry n and rely on these counts, so they cannot go on.
        return;
    }
    const Curve stored = after.entry(n);
    if (!sameShape(stored, curve) || !sameBits(stored.radius, curve.radius) || stored.start != 0 ||
        stored.end != 720) {
        fail(k, "not stored whole at entry " + std::to_string(n) + ": " + describe(stored));
    }
    for (int i = 0; i < n; ++i) {
        if (!sameShape(before.entry(i), after.entry(i)) ||
            !radiusKeptOrRemoved(before.entry(i), after.entry(i))) {
            fail(k, format("entry %d changed its curve: ", i) + describe(after.entry(i)));
        }
        // Hiding is one-way: a pass may set the flag but not clear it.
        if (before.hidden[i] && !after.hidden[i]) fail(k, format("entry %d unhidden", i));
    }
    if (after.hidden[n]) fail(k, "hidden in its own pass");
    for (int j = n + 1; j < after.count; ++j) {
        bool copied = false;
        bool hiddenSource = false;
        // Several earlier entries can share one shape, being pieces of the same curve, so the
        // source is not unique. A hidden piece is accepted if any matching entry is hidden after
        // this pass.
        for (int i = 0; i < n; ++i) {
            if (sameShape(before.entry(i), after.entry(j)) &&
                radiusKeptOrRemoved(before.entry(i), after.entry(j))) {
                copied = true;
                hiddenSource = hiddenSource || after.hidden[i];
            }
        }
        if (!copied) {
            fail(k, format("piece %d copies no earlier entry: ", j) + describe(after.entry(j)));
        } else if (after.hidden[j] && !hiddenSource) {
            fail(k, format("piece %d hidden, the entry it was split from not", j));
        }
    }
}

void PassChecks::atEnd(const ArcTable& table) {
    if (table.count < 1 || table.count > kArcCapacity) {
        fail(-1, format("table count %d, capacity %d", table.count, kArcCapacity));
        return;
    }
    for (int i = 0; i < table.count; ++i) {
        const Curve e = table.entry(i);
        if (!finite(e)) fail(-1, format("entry %d not finite: ", i) + describe(e));
        const bool closed = e.start == 0 && e.end == 720;
        // An arc across angle 0 is held with a negative start: 350 to 10 degrees must appear as
        // -10 to 10. A NaN angle fits neither form.
        const bool arc = 0 <= e.end && e.end <= 360 && -360 < e.start && e.start <= e.end;
        if (!closed && !arc) fail(-1, format("entry %d in no form: ", i) + describe(e));
    }
}

void PassChecks::fail(int k, const std::string& what) {
    // Keeps the report short when one early fault sets off many others.
    if (violations_.size() >= 8) return;
    violations_.push_back(k < 0 ? what : format("curve %d: ", k) + what);
}

double outlineBand(double largestCoordinate, double storedRadius, double laterRadius,
                   bool withEllipse) {
    // Radii up to 10 keep the base width; beyond that the ellipse width grows in proportion. Radii
    // 100 and 50 give 1e-4 and a band of about 1.5e-4, where two circles stay near 1.5e-5.
    const double search =
        withEllipse ? 1e-5 * std::max(1.0, std::max(storedRadius, laterRadius) / 10) : 1e-5;
    return 1.5 * (search + 1e-12 * (largestCoordinate + storedRadius + laterRadius));
}

// The pass, the trace and the writer share one work sink, so their text lands in the order of the
// calls. Both texts are moved out only after the writer has finished.
LaidScene layScene(const std::vector<Curve>& curves, int traceLevel) {
    LaidScene laid;
    laid.table = std::make_unique<ArcTable>();
    ArcTable& table = *laid.table;
    StringSink work;
    StringSink out;
    Trace trace(traceLevel, {work, out});
    const EngineChoices choices;  // as the program runs
    OverlapPass pass(table, choices, work, trace);
    PassChecks checks(laid.violations);
    auto before = std::make_unique<ArcTable>();
    // The table is copied before each lay call, as afterPass needs the state on both sides of it.
    for (std::size_t k = 0; k < curves.size(); ++k) {
        *before = table;
        const int index = static_cast<int>(k);
        const bool taken = pass.lay(curves[k], CircleRecord{index, index + 1, false});
        checks.afterPass(index, curves[k], *before, table, taken);
        // Counts only the unbroken run of taken curves from the start: taken, taken, refused,
        // taken gives 2, and afterPass reports the last one.
        if (taken && laid.taken == index) laid.taken = index + 1;
    }
    checks.atEnd(table);

    Settings settings;
    settings.traceLevel = traceLevel;
    const Attributes attributes;
    writeVisibleArcs(table, settings, attributes, work, trace);
    laid.output.workFile = std::move(work.text);
    laid.output.standardOutput = std::move(out.text);
    laid.output.circlesStored = table.count;
    if (traceLevel == 0) {
        checkLimitMessages(laid.output.workFile, static_cast<int>(curves.size()) - laid.taken,
                           table.count, laid.violations);
    }
    return laid;
}

// An empty result alone does not mean that the geometry was compared: when curves print alike it
// is empty too, and only judged, which may be null, tells the cases apart.
std::vector<std::string> stackViolations(const std::vector<Curve>& curves,
                                         const std::string& workFile, bool* judged) {
    std::vector<std::string> violations;
    if (judged) *judged = false;
    const std::vector<Record> records = parseRecords(workFile, violations);
    if (!violations.empty()) return violations;
    // A single ellipse sends the whole stack down the conic path. The same flag goes to attribute,
    // because both sides must use the same kind of angle.
    const bool circles = std::all_of(curves.begin(), curves.end(), isCircle);
    Written written;
    if (!attribute(curves, records, circles, written, violations)) return violations;
    if (judged) *judged = true;
    const std::vector<std::string> judgement =
        circles ? circleViolations(curves, written) : conicViolations(curves, written);
    violations.insert(violations.end(), judgement.begin(), judgement.end());
    return violations;
}

std::vector<std::string> checkScene(const GeometryScene& scene) {
    const LaidScene plain = layScene(scene.curves, 0);
    std::vector<std::string> violations = plain.violations;
    // A traced run is compared only with a plain run that passed its own checks; tracing may add
    // output but must not alter the refusals or the table.
    if (violations.empty() && scene.traceLevel > 0) {
        const LaidScene traced = layScene(scene.curves, scene.traceLevel);
        violations = traced.violations;
        if (traced.taken != plain.taken) violations.push_back("trace level changes the refusals");
        if (!sameTable(*traced.table, *plain.table))
            violations.push_back("trace level changes the table");
        for (const std::string& v : checkTracedPass(traced.output, plain.output))
            violations.push_back(v);
    }
    // Refused curves never entered the table, so they neither have records nor cover anything; the
    // geometry is judged on the taken ones alone.
    const std::vector<Curve> taken(scene.curves.begin(), scene.curves.begin() + plain.taken);
    if (violations.empty()) violations = stackViolations(taken, plain.output.workFile);
    // The full stack is attached, refused curves included, since they are needed to repeat the
    // run.
    if (!violations.empty()) violations.push_back("scene:\n" + sceneText(scene.curves));
    return violations;
}

}  // namespace discveil::fuzz
