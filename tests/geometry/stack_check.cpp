/*
 * Builds random stacks of circles, writes them as the text the pass reads, runs the pass in memory
 * and compares the arcs it writes with the exact visible outlines. makeStackInput rounds the
 * circles, runProgram sends the text through runPass, and parseResult matches each written record
 * to an input circle by its values. checkStack judges each circle the pass took in. For the wrong
 * ones explainStack reruns overlapping pairs on their own, and explainPair sorts each failure by
 * its geometry and the trace text. Order matters throughout: a circle is covered only by circles
 * with a higher index.
 */
#include "stack_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "pass/whole_pass.h"

namespace geomcheck {

// ---------------------------------------------------------------- random

std::uint64_t Random::next() {
    // SplitMix64.
    state_ += 0x9E3779B97F4A7C15ull;
    // The mixing works on a copy, so the state itself only steps by the odd constant and runs
    // through all 2^64 values before it repeats. Unsigned overflow wraps, which the generator
    // relies on.
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The shift keeps the upper 53 bits, as many as a double holds exactly, so the result is a
// multiple of 2^-53 and at most 1 - 2^-53, never 1.
double Random::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

double Random::uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }

// n must be positive, since 0 would divide by zero.
int Random::below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

// The result depends on the order of the draws as well as on the seed. Adding, removing or moving
// a draw changes every later circle and every later stack from the same generator.
std::vector<Circle> randomStack(Random& random, double largestRadius) {
    const double R = largestRadius;
    const int n = 2 + random.below(14);
    const bool chained = random.below(2) == 1;
    // One circle gets the radius R exactly and the others are drawn as fractions of it, so the
    // scale of the stack is fixed whatever the other draws give.
    const int largest = random.below(n);
    std::vector<Circle> stack;
    for (int i = 0; i < n; ++i) {
        Circle c;
        if (i == largest) {
            c.r = R;
        } else {
            // One draw picks the size class: 72% of the other circles are large or medium, 20%
            // small and 8% tiny. The tiny class reaches down to 0.004 R, below the ratio 1/120
            // (about 0.0083) that the findings single out.
            const double u = random.uniform();
            if (u < 0.72) {
                c.r = R * random.uniform(0.25, 1.0);
            } else if (u < 0.92) {
                c.r = R * random.uniform(0.03, 0.25);
            } else {
                c.r = R * random.uniform(0.004, 0.03);
            }
        }
        if (i == 0 || !chained) {
            c.x = R * random.uniform(-1.2, 1.2);
            c.y = R * random.uniform(-1.2, 1.2);
        } else {
            // Near an earlier circle, mostly crossing it.
            const Circle& p = stack[static_cast<std::size_t>(random.below(i))];
            // Two outlines cross when the distance lies between the difference and the sum of the
            // radii. The range is a little wider on both sides, so some pairs end up nested or
            // apart. Radii 10 and 4 cross between 6 and 14, and d is drawn from 4.8 to 14.28.
            const double lo = std::fabs(p.r - c.r) * 0.8;
            const double hi = (p.r + c.r) * 1.02;
            const double d = random.uniform(lo, hi);
            const double t = random.uniform(0, 2 * 3.141592653589793);
            c.x = p.x + d * std::cos(t);
            c.y = p.y + d * std::sin(t);
        }
        stack.push_back(c);
    }
    return stack;
}

// ---------------------------------------------------------------- input

double rounded(double value, int decimals, std::string& text) {
    // The text is cut at 63 characters, so value and decimals together must stay below that. With
    // 3 decimals, 1/3 gives the text 0.333 and the returned value 0.333, not the original third.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    text = buffer;
    return std::strtod(buffer, nullptr);
}

namespace {}  // namespace

// The circles kept for the check are the ones read back from the text, not the ones passed in.
// Otherwise the rounding of the input would show up as an error of the pass. Their order is kept,
// because it decides which circle lies on top.
StackInput makeStackInput(const std::vector<Circle>& circles, int decimals) {
    StackInput input;
    for (const Circle& c : circles) {
        std::string x, y, r;
        Circle read;
        read.x = rounded(c.x, decimals, x);
        read.y = rounded(c.y, decimals, y);
        read.r = rounded(c.r, decimals, r);
        input.circles.push_back(read);
        input.text += "ci " + x + " " + y + " " + r + "\n";
    }
    return input;
}

// ---------------------------------------------------------------- output

std::pair<Real, Real> WrittenArc::radians() const {
    // A whole circle has no start and end of its own, as both fields keep their default 0, so the
    // full turn has to be given here.
    if (whole) return {0, kTwoPi};
    const Real s = static_cast<Real>(start) * kPi / 180;
    Real e = static_cast<Real>(end) * kPi / 180;
    if (zeroLength) return {s, s};
    while (e < s) e += kTwoPi;
    // The end is never below the start, so the length is a plain difference and the midpoint lies
    // on the arc. A record from 350° to 10° becomes 350° to 370°, with its middle at 360° and not
    // at 180°.
    return {s, e};
}

namespace {

bool near(double written, double value) {
    // The absolute part serves values near zero, the relative part large ones. At 100 the
    // allowance is 1.1e-10, at 10000 it is 1.1e-9.
    return std::fabs(written - value) <= 1e-10 + 1e-13 * std::fabs(value);
}

// A newline at the end of the text adds no empty last line, while empty lines in between are kept.
// A last line without a newline is still returned.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

bool startsWith(const std::string& s, const char* prefix) {
    // A line shorter than the prefix compares unequal, so no length test is needed first.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

// Reads the work file in two stages. Up to the first line that starts with lc only refusals are
// counted, and after it only circle records are read. Without such a line the result has no arcs.
ProgramResult parseResult(const std::string& workFile, const std::vector<Circle>& circles) {
    ProgramResult result;
    result.workFile = workFile;
    bool records = false;
    for (const std::string& line : splitLines(workFile)) {
        if (!records) {
            if (startsWith(line, "lc")) records = true;
            if (startsWith(line, "h# ")) ++result.refused;
            continue;
        }
        if (!startsWith(line, "ci ")) continue;
        double v[7] = {};
        int count = 0;
        // Skips the two letters of the record name; strtod passes over the blanks before each
        // number.
        const char* p = line.c_str() + 2;
        while (count < 7) {
            char* end = nullptr;
            const double value = std::strtod(p, &end);
            // strtod leaves end at p when it finds no number, which ends the record. The number of
            // values then tells a whole circle (3) from an arc (7).
            if (end == p) break;
            v[count++] = value;
            p = end;
        }
        WrittenArc arc;
        arc.whole = count == 3;
        if (count == 7) {
            arc.start = v[3];
            arc.end = v[4];
            arc.flatness = v[5];
            arc.tilt = v[6];
            // Exact comparison is meant here: it asks whether the two ends were written as the
            // same number, not whether they are close.
            arc.zeroLength = v[3] == v[4];
        }
        // Records carry no index, so centre and radius identify the circle, and the first match is
        // taken. A record that matches none keeps -1 and is counted as a stray by checkStack.
        for (std::size_t i = 0; i < circles.size(); ++i) {
            if (near(v[0], circles[i].x) && near(v[1], circles[i].y) && near(v[2], circles[i].r)) {
                arc.circle = static_cast<int>(i);
                break;
            }
        }
        result.arcs.push_back(arc);
    }
    return result;
}

discveil::PassOutput runPass(const std::string& text, const discveil::Settings& settings,
                             Path path) {
    discveil::EngineChoices choices;
    choices.retryMissedCrossings = path.retry;
    choices.checkCuts = path.checkCuts;
    return discveil::runInMemory(text, settings, choices);
}

ProgramResult runProgram(const StackInput& input, Path path, int traceLevel) {
    discveil::Settings settings;
    // The trace level matters beyond diagnosis: explainPair reads its causes from the trace text,
    // so a run that it is to explain without the retry needs level 1.
    settings.traceLevel = traceLevel;
    const discveil::PassOutput out = runPass(input.text, settings, path);
    ProgramResult result = parseResult(out.workFile, input.circles);
    result.standardOutput = out.standardOutput;
    return result;
}

ProgramResult runProgram(const StackInput& input, bool retry, int traceLevel) {
    return runProgram(input, Path{retry, false}, traceLevel);
}

// ---------------------------------------------------------------- checks

namespace {

Real nearestCrossing(const std::vector<Circle>& stack, int index, std::pair<Real, Real> point) {
    const Circle& c = stack[static_cast<std::size_t>(index)];
    // Stays infinite when no later circle crosses this one. The caller's comparison with the
    // tolerance then fails, and the end counts as off.
    Real best = INFINITY;
    for (std::size_t j = static_cast<std::size_t>(index) + 1; j < stack.size(); ++j) {
        for (Real t : crossingAngles(c, stack[j]))
            best = std::min(best, distance(point, pointAt(c, t)));
    }
    return best;
}

}  // namespace

StackCheck checkStack(const StackInput& input, const ProgramResult& result, Real tolerance) {
    StackCheck check;
    check.refused = result.refused;
    check.accepted = static_cast<int>(input.circles.size()) - result.refused;
    // Only the accepted circles, which come first, make up the stack. A refused circle is not
    // drawn, so it must not hide anything in the expected outline either.
    const std::vector<Circle> stack(input.circles.begin(), input.circles.begin() + check.accepted);
    std::vector<Real> lengthSum(stack.size(), 0);
    check.circles.resize(stack.size());

    for (const WrittenArc& arc : result.arcs) {
        if (arc.circle < 0 || arc.circle >= check.accepted) {
            ++check.strays;
            continue;
        }
        const Circle& c = stack[static_cast<std::size_t>(arc.circle)];
        const auto t = arc.radians();
        ArcSet piece;
        // An arc whose two ends print equal is read back as a whole circle.
        if (arc.zeroLength) {
            piece = ArcSet::whole();
        } else {
            piece.addArc(t.first, t.second);
        }
        CircleCheck& cc = check.circles[static_cast<std::size_t>(arc.circle)];
        cc.written = cc.written.unite(piece);
        // Adds up the arcs one by one, while the union above counts shared parts once. Arcs of 0°
        // to 100° and 90° to 200° sum to 210° but cover 200°, so 10° are overlap.
        lengthSum[static_cast<std::size_t>(arc.circle)] += piece.measure();
        if (arc.zeroLength) ++check.points.zeroLength;
        // A full turn has no real ends and no meaningful middle, so the point checks do not apply
        // to it.
        if (arc.whole || arc.zeroLength || t.second - t.first >= kTwoPi) continue;

        // End points on a true crossing with a later circle.
        for (Real end : {t.first, t.second}) {
            ++check.points.ends;
            if (!(nearestCrossing(stack, arc.circle, pointAt(c, end)) <= tolerance)) {
                ++check.points.endsOff;
                ++cc.endsOff;
            }
        }
        // Midpoint outside every later disc.
        ++check.points.mids;
        const auto mid = pointAt(c, (t.first + t.second) / 2);
        for (std::size_t j = static_cast<std::size_t>(arc.circle) + 1; j < stack.size(); ++j) {
            // Positive when the midpoint lies inside the later disc. The tolerance keeps a point
            // on the rim from counting, and the break below counts an arc once even if several
            // discs cover its middle.
            const Real depth = stack[j].r - distance(mid, {stack[j].x, stack[j].y});
            if (depth > tolerance) {
                ++check.points.midsInside;
                ++cc.midsInside;
                break;
            }
        }
    }

    for (std::size_t i = 0; i < stack.size(); ++i) {
        CircleCheck& cc = check.circles[i];
        cc.expected = visibleArc(stack, static_cast<int>(i));
        Real worst = 0;
        // The symmetric difference holds both visible parts that were lost and covered parts that
        // were kept. The longest piece decides, not the sum, and the radius turns its angle into a
        // length: at radius 100 a tolerance of 1e-4 allows 1e-6 radians.
        for (Real length : cc.written.symmetricDifference(cc.expected).componentLengths()) {
            worst = std::max(worst, length * stack[i].r);
        }
        cc.worstDifference = worst;
        cc.overlap = (lengthSum[i] - cc.written.measure()) * stack[i].r;
        // The counts of ends and midpoints do not enter this verdict; they are only reported.
        cc.right = cc.worstDifference <= tolerance && cc.overlap <= tolerance;
        if (!cc.right) check.wrongCircles.push_back(static_cast<int>(i));
    }
    // A stray record makes the stack wrong although no circle is. explainStack walks only the
    // wrong circles, so such a stack can come back without findings.
    check.right = check.wrongCircles.empty() && check.strays == 0;
    return check;
}

// ---------------------------------------------------------------- findings

const char* findingName(Finding finding) {
    // There is no default case, so a compiler that checks switches over enums can point out a
    // finding without a text. printTally sets these texts in a column of 48 characters.
    switch (finding) {
        case Finding::MarginApart:
            return "overlap below 1e-5, counted apart";
        case Finding::MarginInside:
            return "inside, clearance below 1e-5, left visible";
        case Finding::NoCoarseSample:
            return "missed: no coarse sample (ratio < 1/120)";
        case Finding::SmallRatio:
            return "missed: passes 2-3 see nothing (ratio < 1/80)";
        case Finding::ShallowMissed:
            return "missed: shallow (< 0.1 rad), never within 1e-5";
        case Finding::ScaleMissed:
            return "missed: radius above 50, never within 1e-5";
        case Finding::ThresholdMissed:
            return "missed: never within 1e-5 (other)";
        case Finding::OneCrossing:
            return "missed: valid entries all at one crossing";
        case Finding::RetryTangent:
            return "retry: crossings within 1e-5 (tangency)";
        case Finding::RetryMissed:
            return "retry: no cut where it should cut";
        case Finding::RetryWrong:
            return "retry: cut or hid wrongly";
        case Finding::CutOneCrossing:
            return "cut between two refinements of one crossing";
        case Finding::CutTurnsApart:
            return "cut between one crossing and itself turns away";
        case Finding::CutImprecise:
            return "cut within 1e-5 / sin(crossing angle)";
        case Finding::CutWrong:
            return "cut at wrong places (other)";
        case Finding::WronglyHidden:
            return "hidden or removed although partly visible";
        case Finding::Interaction:
            return "interaction: every pair right alone";
    }
    return "?";
}

namespace {

// Below this crossing angle (radians, about 5.7 degrees) a crossing counts as shallow.
constexpr Real kShallow = 0.1L;
// Beyond this larger radius the absolute thresholds of the search decide.
constexpr double kLargeRadius = 50;

// The validity count the search reported, or -1 when it wrote no result.
int reportedValidCount(const std::string& workFile) {
    const std::size_t at = workFile.find("yuko123ka(");
    // The caller keeps -1 apart from 0: -1 means the search wrote no result line at all, 0 that it
    // reported no valid entry.
    if (at == std::string::npos) return -1;
    return std::atoi(workFile.c_str() + at + std::strlen("yuko123ka("));
}

enum class StoredState { Whole, Gone, Cut };

// Expects the result of a pair, where the stored circle has index 0. One 3-value record is enough
// for Whole. An arc with equal ends has seven values and therefore counts as Cut.
StoredState storedState(const ProgramResult& result) {
    int pieces = 0;
    for (const WrittenArc& arc : result.arcs) {
        if (arc.circle != 0) continue;
        ++pieces;
        if (arc.whole) return StoredState::Whole;
    }
    return pieces == 0 ? StoredState::Gone : StoredState::Cut;
}

// The two analytic crossings, on the stored circle, lie closer to each other
// than 1e-5 in the sum of the angle differences on both circles.
bool crossingsWithinSearchSeparation(const Circle& stored, const Circle& current) {
    const CoverResult onCurrent = coverOf(current, stored);
    const CoverResult onStored = coverOf(stored, current);
    if (onCurrent.kind != Cover::Crossing || onStored.kind != Cover::Crossing) return true;
    // On the current circle the crossings are 2α apart; on the stored circle,
    // measured as the retry measures them, 2(π − covered half angle).
    const Real separation = 2 * onCurrent.halfAngle + 2 * (kPi - onStored.halfAngle);
    // The sum goes to 0 when the stored circle barely sticks out of the current one: it covers
    // almost nothing of the current outline, while its own covered half angle nears π. The limit
    // is slightly above 1e-5 to leave room for rounding.
    return separation <= 1.001e-5L;
}

// `failing` is the pair's result with `retry`; without the retry it is the
// run at trace level 1, whose trace the explanation reads.
Finding explainPair(const Circle& stored, const Circle& current, bool retry,
                    const ProgramResult& failing, bool& plainCut) {
    const StackInput pair = makeStackInput({stored, current});
    const ProgramResult plain = retry ? runProgram(pair, false, 1) : failing;
    plainCut = storedState(plain) != StoredState::Whole;

    // The overlap test, as the pass makes it, in double precision.
    const double dx = stored.x - current.x;
    const double dy = stored.y - current.y;
    // The added 1e-5 makes nearly touching circles count as apart. Radii 10 and 5 with centres
    // 14.999995 apart give d = 15.000005, which is not below 15, although they overlap by 5e-6.
    const double d = std::sqrt(dx * dx + dy * dy) + 0.00001;
    const Cover kind = coverOf(stored, current).kind;
    // This test comes first because a pair counted apart needs no other explanation.
    if (d >= current.r + stored.r) return Finding::MarginApart;

    const StoredState state = storedState(failing);
    // The plain run left the circle whole and this run did not, so the change can only come from
    // the retry.
    if (retry && !plainCut && state != StoredState::Whole) return Finding::RetryWrong;
    switch (state) {
        case StoredState::Gone:
            return Finding::WronglyHidden;
        case StoredState::Whole: {
            if (retry) {
                return crossingsWithinSearchSeparation(stored, current) ? Finding::RetryTangent
                                                                        : Finding::RetryMissed;
            }
            if (kind == Cover::All) return Finding::MarginInside;
            // The tests below run from the most specific cause to the most general, and the first
            // that fits wins. Radii 0.5 and 100 give 0.005, below 1/120. A pair that is both
            // shallow and larger than 50 is reported as shallow.
            const double ratio = std::min(stored.r, current.r) / std::max(stored.r, current.r);
            const int valid = reportedValidCount(plain.workFile);
            if (valid < 0)
                return ratio < 1.0 / 120 ? Finding::NoCoarseSample : Finding::ThresholdMissed;
            if (valid >= 2) return Finding::OneCrossing;
            if (ratio < 1.0 / 80) return Finding::SmallRatio;
            if (crossingAngle(stored, current) < kShallow) return Finding::ShallowMissed;
            if (std::max(stored.r, current.r) > kLargeRadius) return Finding::ScaleMissed;
            return Finding::ThresholdMissed;
        }
        case StoredState::Cut:
            break;
    }
    // Two points count as one crossing below a distance of 1e-5, so the
    // search's cut may lie up to about 1e-5 / sin γ along the outline from the
    // crossing (γ the crossing angle); a cut right within that is imprecise.
    const Real resolution = 1.5e-5L / std::sin(std::max(crossingAngle(stored, current), 1e-9L));
    if (checkStack(pair, failing, resolution).right) return Finding::CutImprecise;
    // The cut the path without the retry made, as its first trace group shows
    // it: both ends of both pairs at one point means one crossing twice.
    double in0 = 0, in1 = 0, ar0 = 0, ar1 = 0, tilt = 0;
    const std::size_t inAt = plain.workFile.find("# in sek1[0]=");
    const std::size_t arAt = plain.workFile.find("# ar sek2[0]=");
    if (inAt != std::string::npos && arAt != std::string::npos &&
        std::sscanf(plain.workFile.c_str() + inAt, "# in sek1[0]=%lf JK(%lf) sek1[1]=%lf", &in0,
                    &tilt, &in1) == 3 &&
        std::sscanf(plain.workFile.c_str() + arAt, "# ar sek2[0]=%lf JK(%lf) sek2[1]=%lf", &ar0,
                    &tilt, &ar1) == 3) {
        const auto samePoint = [](double a, double b) {
            // The remainder compares directions regardless of whole turns: 359.95° and 0.05°
            // differ by 0.1° and are one point. Their plain difference of 359.9° exceeds 180°,
            // which is what marks them below as a turn apart.
            return std::fabs(std::remainder(a - b, 360.0)) <= 0.15;
        };
        if (samePoint(in0, in1) && samePoint(ar0, ar1)) {
            const bool turns = std::fabs(in0 - in1) > 180 || std::fabs(ar0 - ar1) > 180;
            return turns ? Finding::CutTurnsApart : Finding::CutOneCrossing;
        }
    }
    const std::vector<Real> crossings = crossingAngles(stored, current);
    // Without two distinct crossings there is no correct pair of ends to compare with, so the cut
    // is put down to a single point.
    if (crossings.size() != 2) return Finding::CutOneCrossing;
    // Which true crossing lies nearest to each written end.
    bool nearFirst = false;
    bool nearSecond = false;
    for (const WrittenArc& arc : failing.arcs) {
        if (arc.circle != 0) continue;
        const auto t = arc.radians();
        for (Real end : {t.first, t.second}) {
            const auto p = pointAt(stored, end);
            const Real d0 = distance(p, pointAt(stored, crossings[0]));
            const Real d1 = distance(p, pointAt(stored, crossings[1]));
            (d0 <= d1 ? nearFirst : nearSecond) = true;
        }
    }
    // If the written ends gather at one crossing, the other was never used. If both were
    // approached, the cut had the right partners but the wrong places.
    return nearFirst && nearSecond ? Finding::CutWrong : Finding::CutOneCrossing;
}

}  // namespace

bool plainPathCuts(const Circle& stored, const Circle& current) {
    return storedState(runProgram(makeStackInput({stored, current}), false)) != StoredState::Whole;
}

std::vector<PairFinding> explainStack(const StackInput& input, const StackCheck& check, bool retry,
                                      Real tolerance) {
    std::vector<PairFinding> findings;
    const auto& circles = input.circles;
    for (int i : check.wrongCircles) {
        bool explained = false;
        // Earlier circles lie below this one and cannot hide any of it, so only later accepted
        // ones can be the cause.
        for (int j = i + 1; j < check.accepted; ++j) {
            const Circle& s = circles[static_cast<std::size_t>(i)];
            const Circle& c = circles[static_cast<std::size_t>(j)];
            const Real dx = static_cast<Real>(s.x) - c.x;
            const Real dy = static_cast<Real>(s.y) - c.y;
            // Uses the true distance without the 1e-5 that the pass adds. Pairs that overlap by
            // less than that therefore still get through and can be reported as MarginApart.
            if (std::sqrt(dx * dx + dy * dy) >= static_cast<Real>(s.r) + c.r) continue;
            const StackInput pair = makeStackInput({s, c});
            // Without the retry this run is also the one whose trace explainPair reads, hence
            // level 1. With the retry, explainPair makes its own plain run.
            const ProgramResult alone = runProgram(pair, retry, retry ? 0 : 1);
            const StackCheck pairCheck = checkStack(pair, alone, tolerance);
            // Index 0 is the stored circle. The later circle of the pair is not judged here, and
            // one wrong circle can collect several findings, one for each pair that fails alone.
            if (pairCheck.circles.empty() || pairCheck.circles[0].right) continue;
            PairFinding f;
            f.stored = i;
            f.current = j;
            f.finding = explainPair(s, c, retry, alone, f.plainCut);
            f.crossing = crossingAngle(s, c);
            findings.push_back(f);
            explained = true;
        }
        if (!explained) {
            PairFinding f;
            f.stored = i;
            f.finding = Finding::Interaction;
            findings.push_back(f);
        }
    }
    return findings;
}

// Findings not listed are refused, so a new kind counts as a failure until it is added here.
bool allowedWithRetry(const PairFinding& f) {
    switch (f.finding) {
        case Finding::MarginApart:
        case Finding::RetryTangent:
            return true;
        case Finding::CutOneCrossing:
        case Finding::CutTurnsApart:
        case Finding::CutImprecise:
        case Finding::CutWrong:
        case Finding::WronglyHidden:
            // explainPair already reports RetryWrong when only the retry changed the circle, so
            // its findings of these kinds carry plainCut. The flag keeps the rule valid for
            // findings built in another way.
            return f.plainCut;
        default:
            return false;
    }
}

// Works the other way round from allowedWithRetry: a kind not named here is allowed.
bool allowedWithoutRetry(const PairFinding& f) {
    return f.finding != Finding::Interaction && f.finding != Finding::RetryTangent &&
           f.finding != Finding::RetryMissed && f.finding != Finding::RetryWrong;
}

// ---------------------------------------------------------------- tally

void Tally::add(const StackCheck& check, const std::vector<PairFinding>& findings) {
    ++stacks;
    if (check.right) ++right;
    if (check.refused > 0) ++refusedStacks;
    zeroLength += check.points.zeroLength;
    endsOff += check.points.endsOff;
    midsInside += check.points.midsInside;
    // Collects each kind once per stack. Three CutImprecise pairs in one stack add 3 to pairs but
    // 1 to stacksWith.
    std::map<Finding, bool> seen;
    for (const PairFinding& f : findings) {
        ++pairs[f.finding];
        seen[f.finding] = true;
    }
    for (const auto& s : seen) ++stacksWith[s.first];
}

void printTally(std::ostream& os, const std::string& title, const Tally& tally) {
    // An empty tally shows 0% instead of dividing by zero.
    const double share = tally.stacks == 0 ? 0 : 100.0 * tally.right / tally.stacks;
    os << title << ": exactly right " << tally.right << "/" << tally.stacks << " (" << std::fixed
       << std::setprecision(1) << share << "%)";
    if (tally.refusedStacks > 0) os << ", stacks with refused circles " << tally.refusedStacks;
    if (tally.zeroLength > 0) os << ", zero-length arcs written " << tally.zeroLength;
    os << "\n";
    if (tally.endsOff > 0 || tally.midsInside > 0) {
        os << "    arc ends off every crossing " << tally.endsOff
           << ", arc midpoints inside a later disc " << tally.midsInside << "\n";
    }
    // Looking up stacksWith with at() relies on add, which enters each finding in both maps; a
    // tally filled by hand must do the same or at() throws.
    for (const auto& p : tally.pairs) {
        // setw applies to the next item only, but left alignment persists, so it is switched back
        // before the counts.
        os << "    " << std::left << std::setw(48) << findingName(p.first) << std::right
           << " pairs " << std::setw(4) << p.second << "  stacks " << std::setw(4)
           << tally.stacksWith.at(p.first) << "\n";
    }
    os.unsetf(std::ios::fixed);
}

}  // namespace geomcheck
