/*
 * Works out which parameter angles of a curve stay visible under the curves stacked later, and
 * compares them with the arcs that a program run wrote. Control passes from makeCurveInput, which
 * writes the text and keeps the matching geometry, through runCurves and checkCurveStack to
 * explainCurveStack, which reruns wrong curves pair by pair. A curve's position in the input is
 * its identity throughout: it numbers the written arcs and wrongCurves, and a higher position lies
 * on top. Angles are parameter angles in radians, and errors become lengths by multiplying with r.
 */
#include "ellipse_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "pass/whole_pass.h"

namespace geomcheck {

namespace {

constexpr int kSamples = 8192;

Real tiltRadians(const Curve& c) { return static_cast<Real>(c.tilt) * kPi / 180; }

// The longer semi-axis, whichever side of 1 flat lies on: r = 2 gives 2 with flat 0.5 and 3 with
// flat 1.5. A circle of this radius about the centre contains the whole curve.
Real outerRadius(const Curve& c) { return std::max(c.r, c.r * c.flat); }

bool isEllipse(const Curve& c) { return c.flat != 1; }

}  // namespace

namespace {

// cos and sin of the sample angles, computed once.
const std::vector<std::pair<Real, Real>>& sampleTable() {
    // Built on the first call and shared by later ones, so a comparison of two curves costs no
    // trigonometry for the grid samples.
    static const std::vector<std::pair<Real, Real>> table = [] {
        std::vector<std::pair<Real, Real>> t(kSamples);
        for (int k = 0; k < kSamples; ++k) {
            const Real a = kTwoPi * k / kSamples;
            t[static_cast<std::size_t>(k)] = {std::cos(a), std::sin(a)};
        }
        return t;
    }();
    return table;
}

// The implicit function of a curve with its tilt turned once.
struct Implicit {
    // The semi-axis is a along the tilt and b across it. Both r and flat must be nonzero, because
    // value() divides by a and b.
    explicit Implicit(const Curve& c)
        : x(c.x),
          y(c.y),
          cosT(std::cos(tiltRadians(c))),
          sinT(std::sin(tiltRadians(c))),
          a(c.r),
          b(static_cast<Real>(c.r) * c.flat) {}
    // Moves the point to the curve's centre, turns it back by the tilt and scales the curve to the
    // unit circle. The result is negative inside, 0 on the outline and positive outside. With r =
    // 2, flat = 0.5, no tilt and centre (0, 0), the point (1, 0) gives -0.75 and (0, 2) gives 3.
    Real value(Real px, Real py) const {
        const Real qx = px - x;
        const Real qy = py - y;
        const Real u = (qx * cosT + qy * sinT) / a;
        const Real w = (-qx * sinT + qy * cosT) / b;
        return u * u + w * w - 1;
    }
    Real x, y, cosT, sinT, a, b;
};

// Farther apart than their outer radii: nothing to cover.
bool farApart(const Curve& c, const Curve& cover) {
    // The cast comes before the subtraction, so the difference is taken in Real.
    const Real dx = static_cast<Real>(cover.x) - c.x;
    const Real dy = static_cast<Real>(cover.y) - c.y;
    // Compares the enclosing circles, so true proves that nothing is covered, while false leaves
    // the question open for ellipses. Circles that just touch count as apart, since a single point
    // has no length.
    return std::sqrt(dx * dx + dy * dy) >= outerRadius(c) + outerRadius(cover);
}

}  // namespace

ArcSet coveredParameters(const Curve& c, const Curve& cover) {
    if (farApart(c, cover)) return ArcSet::empty();
    return conicCovered(c, cover);
}

// Classifies the grid samples as inside or outside, walks once round the outline and refines each
// change by bisection. Starting the walk just after a departure from the cover means that an arc
// is never met halfway through.
ArcSet sampledCoveredParameters(const Curve& c, const Curve& cover) {
    if (farApart(c, cover)) return ArcSet::empty();
    const Implicit f(cover);
    const Real cT = std::cos(tiltRadians(c));
    const Real sT = std::sin(tiltRadians(c));
    const Real R = c.r;
    const Real H = static_cast<Real>(c.r) * c.flat;
    // Turns a parameter angle of c, given by its cosine and sine, into a point in the plane and
    // tests it against the cover. A point on the cover's outline counts as inside.
    const auto insideAt = [&](Real cosine, Real sine) {
        const Real u = R * cosine;
        const Real w = H * sine;
        return f.value(c.x + u * cT - w * sT, c.y + u * sT + w * cT) <= 0;
    };
    const auto inside = [&](Real t) { return insideAt(std::cos(t), std::sin(t)); };
    const Real step = kTwoPi / kSamples;
    // The boundary between samples k and k + 1, by bisection.
    const auto boundary = [&](int k) {
        // Needs samples k and k + 1 to differ. lo keeps the state of sample k and hi the opposite
        // one, so the change stays between them. For the last k, hi is a full turn rather than 0,
        // which keeps the interval in order.
        Real lo = step * k;
        Real hi = step * (k + 1);
        const bool loInside = inside(lo);
        // On paper, 64 halvings take the step of about 7.7e-4 below 1e-22, so rounding sets the
        // accuracy.
        for (int n = 0; n < 64; ++n) {
            const Real mid = (lo + hi) / 2;
            if (inside(mid) == loInside) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        return (lo + hi) / 2;
    };
    const auto& table = sampleTable();
    std::vector<bool> in(kSamples);
    for (int k = 0; k < kSamples; ++k) {
        const auto& cs = table[static_cast<std::size_t>(k)];
        in[static_cast<std::size_t>(k)] = insideAt(cs.first, cs.second);
    }
    int first = -1;  // a sample just after which the outline leaves the cover
    for (int k = 0; k < kSamples; ++k) {
        if (in[static_cast<std::size_t>(k)] && !in[static_cast<std::size_t>((k + 1) % kSamples)]) {
            first = k;
            break;
        }
    }
    // Round a closed outline, entries and departures come in equal numbers. With no departure all
    // samples agree, and sample 0 speaks for them.
    if (first < 0) return in[0] ? ArcSet::whole() : ArcSet::empty();
    ArcSet covered;
    Real enter = 0;
    bool open = false;
    // Begins at the sample after first, which is outside, and ends at first itself, whose
    // departure closes the last arc. With first = 5, k runs 6, 7, ..., 8191, 0, ..., 5.
    for (int n = 1; n <= kSamples; ++n) {
        const int k = (first + n) % kSamples;
        const bool here = in[static_cast<std::size_t>(k)];
        const bool next = in[static_cast<std::size_t>((k + 1) % kSamples)];
        if (!here && next) {
            enter = boundary(k);
            open = true;
        } else if (here && !next && open) {
            // An arc that passes angle 0 has a departure smaller than its entry, so whole turns
            // are added: entry 6.0 and departure 0.5 become 6.0 to about 6.783.
            Real leave = boundary(k);
            while (leave < enter) leave += kTwoPi;
            covered.addArc(enter, leave);
            open = false;
        }
    }
    return covered;
}

ArcSet visibleParameters(const std::vector<Curve>& stack, int index) {
    ArcSet covered;
    const Curve& c = stack[static_cast<std::size_t>(index)];
    // Starts above the curve itself, because neither it nor the curves below can hide it. The last
    // curve has no later ones and keeps its whole outline.
    for (std::size_t j = static_cast<std::size_t>(index) + 1; j < stack.size(); ++j) {
        covered = covered.unite(coveredParameters(c, stack[j]));
        // A whole union cannot grow, so the remaining curves need no root finding.
        if (covered.isWhole()) break;
    }
    return covered.complement();
}

std::vector<Curve> randomCurveStack(Random& random, double largestRadius) {
    std::vector<Curve> curves;
    // The circles are all drawn before the loop takes its own numbers from the same generator.
    // Changing the order or number of draws changes the stacks that a seed yields.
    for (const Circle& c : randomStack(random, largestRadius)) {
        Curve k{c.x, c.y, c.r, 1, 0};
        if (random.uniform() < 0.4) {
            // flat stays below 1, so r remains the longer semi-axis and the ellipse fits inside
            // the circle it replaces.
            k.flat = random.uniform(0.4, 0.95);
            k.tilt = random.uniform(0, 180);
        }
        curves.push_back(k);
    }
    return curves;
}

namespace {

// Drops flat and tilt but keeps the order, so positions still match those of the curves.
std::vector<Circle> asCircles(const std::vector<Curve>& curves) {
    std::vector<Circle> circles;
    for (const Curve& c : curves) circles.push_back({c.x, c.y, c.r});
    return circles;
}

// Used for the reruns that explain a wrong stack; they vary the retry and leave the second flag of
// Path off.
ProgramResult runCurves(const CurveInput& input, bool retry, int traceLevel = 0) {
    return runCurves(input, Path{retry, false}, traceLevel);
}

// A closed ellipse is written with start and end 0; any arc whose two ends
// print equal is read back as the whole curve.
bool writtenWhole(const WrittenArc& arc, const Curve&) { return arc.whole || arc.zeroLength; }

}  // namespace

ProgramResult runCurves(const CurveInput& input, Path path, int traceLevel) {
    discveil::Settings settings;
    settings.traceLevel = traceLevel;
    const discveil::PassOutput out = runPass(input.text, settings, path);
    ProgramResult result = parseResult(out.workFile, asCircles(input.curves));
    result.standardOutput = out.standardOutput;
    return result;
}

// Stores the values that rounded returns beside the text it fills, so that expected arcs are
// computed from the numbers in the text and rounding does not show up as an error. One line is
// written per curve, in order.
CurveInput makeCurveInput(const std::vector<Curve>& curves) {
    CurveInput input;
    for (const Curve& c : curves) {
        std::string x, y, r, f, t;
        Curve read;
        read.x = rounded(c.x, 9, x);
        read.y = rounded(c.y, 9, y);
        read.r = rounded(c.r, 9, r);
        if (isEllipse(c)) {
            read.flat = rounded(c.flat, 6, f);
            read.tilt = rounded(c.tilt, 6, t);
            input.text += "ci " + x + " " + y + " " + r + " 0 0 " + f + " " + t + "\n";
        } else {
            input.text += "ci " + x + " " + y + " " + r + "\n";
        }
        input.curves.push_back(read);
    }
    return input;
}

CurveStackCheck checkCurveStack(const CurveInput& input, const ProgramResult& result,
                                Real tolerance) {
    CurveStackCheck check;
    // Refused curves are taken to be the last ones, so the first accepted curves form the stack.
    // result.refused must not exceed the number of curves, or the range below would be invalid.
    check.accepted = static_cast<int>(input.curves.size()) - result.refused;
    const std::vector<Curve> stack(input.curves.begin(), input.curves.begin() + check.accepted);
    std::vector<ArcSet> written(stack.size());
    std::vector<Real> lengthSum(stack.size(), 0);
    for (const WrittenArc& arc : result.arcs) {
        // An arc that belongs to no accepted curve is counted and left out; it would index past
        // the vectors below.
        if (arc.circle < 0 || arc.circle >= check.accepted) {
            ++check.strays;
            continue;
        }
        const std::size_t i = static_cast<std::size_t>(arc.circle);
        ArcSet piece;
        if (writtenWhole(arc, stack[i])) {
            piece = ArcSet::whole();
        } else {
            const auto t = arc.radians();
            piece.addArc(t.first, t.second);
        }
        written[i] = written[i].unite(piece);
        // Adds the length of the piece before merging, so that outline drawn twice can be found
        // below.
        lengthSum[i] += piece.measure();
    }
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const ArcSet expected = visibleParameters(stack, static_cast<int>(i));
        Real worst = 0;
        // Takes the longest single stretch that is wrongly missing or wrongly drawn, not their
        // sum, so several small errors at separate cut ends can each stay within the tolerance.
        for (Real length : written[i].symmetricDifference(expected).componentLengths()) {
            worst = std::max(worst, length * stack[i].r);
        }
        // Pieces of 1 radian each that share 0.2 sum to 2 but cover 1.8, which leaves an overlap
        // of 0.2 times r. Unlike the stretches above, this is a total for the curve.
        const Real overlap = (lengthSum[i] - written[i].measure()) * stack[i].r;
        if (worst > tolerance || overlap > tolerance)
            check.wrongCurves.push_back(static_cast<int>(i));
    }
    check.right = check.wrongCurves.empty() && check.strays == 0;
    return check;
}

namespace {

ArcSet writtenSet(const ProgramResult& result, const Curve& c, int index) {
    ArcSet written;
    for (const WrittenArc& arc : result.arcs) {
        if (arc.circle != index) continue;
        if (writtenWhole(arc, c)) return ArcSet::whole();
        const auto t = arc.radians();
        ArcSet piece;
        piece.addArc(t.first, t.second);
        written = written.unite(piece);
    }
    return written;
}

int pieceCount(const ProgramResult& result, int index) {
    int n = 0;
    for (const WrittenArc& arc : result.arcs) n += arc.circle == index ? 1 : 0;
    return n;
}

// The validity count that the search reports for the pair, as it stands or
// moved and scaled as the retry scales it (the upper curve at the origin,
// the larger radius 10); -1 when the search wrote no result.
int validCount(const Curve& stored, const Curve& current, bool scaled) {
    Curve s = stored;
    Curve c = current;
    if (scaled) {
        // Radii 2 and 5 give k = 2 and become 4 and 10. Flatness and tilt do not change under a
        // shift and a uniform scale, so they are copied.
        const double k = 10 / std::max(stored.r, current.r);
        s = {(stored.x - current.x) * k, (stored.y - current.y) * k, stored.r * k, stored.flat,
             stored.tilt};
        c = {0, 0, current.r * k, current.flat, current.tilt};
    }
    // Runs at trace level 1 and without the retry, then searches the work file for the marker.
    const ProgramResult trace = runCurves(makeCurveInput({s, c}), false, 1);
    const std::size_t at = trace.workFile.find("yuko123ka(");
    if (at == std::string::npos) return -1;
    // The marker is ten characters long, so the number is read from just after its parenthesis.
    return std::atoi(trace.workFile.c_str() + at + 10);
}

// Expects the lower curve at index 0, already found wrong in the result alone. The tests run in
// order and the first that fits names the class, so later ones rely on the earlier ones having
// failed.
std::string explainCurvePair(const CurveInput& pair, const ProgramResult& alone, bool retry,
                             Real tolerance) {
    const Curve& s = pair.curves[0];
    const Curve& c = pair.curves[1];
    std::string what = std::string(isEllipse(s) ? "ellipse" : "circle") + " under " +
                       (isEllipse(c) ? "ellipse" : "circle") + ": ";
    const ArcSet written = writtenSet(alone, s, 0);
    const ArcSet covered = coveredParameters(s, c);
    // Repeats the pair without the retry. If the lower curve is already changed there, the search
    // is named as the cause; if it is still whole and the retry was on, the retry is.
    const ProgramResult plain = runCurves(pair, false);
    const bool plainChanged = !writtenSet(plain, s, 0).isWhole() || pieceCount(plain, 0) == 0;
    const std::string by = plainChanged || !retry ? " (search)" : " (retry at scale)";
    if (pieceCount(alone, 0) == 0) return what + "hidden or removed wrongly" + by;
    // The curve was left uncut although part of it should be gone. What the cover hides, and then
    // the validity count, tell the reasons apart.
    if (written.isWhole()) {
        if (covered.isWhole()) return what + "inside the later curve, not hidden";
        if (covered.components().size() > 1) return what + "not cut: more than two crossings";
        const int valid = validCount(s, c, retry);
        if (valid < 0) return what + "not cut: no coarse sample";
        if (valid >= 2) return what + "not cut: valid entries at one crossing";
        return what + "not cut: never within 1e-5" + (retry ? " at radius 10" : "");
    }
    const auto parts = covered.components();
    if (parts.size() > 1) return what + "cut: more than two crossings" + by;
    Real worst = 0;
    for (Real length : written.symmetricDifference(covered).componentLengths()) {
        worst = std::max(worst, length * s.r);
    }
    // Compares with the covered part rather than the visible one, so a small difference means that
    // the wrong side survived. If 1 to 2 radians are covered and exactly that piece was written,
    // worst is 0. The limit is ten times wider because this only names a class.
    if (worst <= 10 * tolerance) return what + "cut: the covered side kept" + by;
    // parts can also be empty, and then there is no parts[0] to measure from.
    if (parts.size() == 1) {
        // Which end of the covered piece lies nearest to each written end.
        bool nearStart = false;
        bool nearEnd = false;
        for (const auto& piece : written.components()) {
            for (Real t : {piece.first, piece.second}) {
                const Real toStart = std::fabs(angleDifference(t, parts[0].first));
                const Real toEnd = std::fabs(angleDifference(t, parts[0].second));
                (toStart <= toEnd ? nearStart : nearEnd) = true;
            }
        }
        // A proper cut has ends near both ends of the covered piece. If all written ends lie
        // nearest to the same one, both cut points came from a single crossing.
        if (nearStart != nearEnd) return what + "cut between two points of one crossing" + by;
    }
    return what + "cut at wrong places" + by;
}

}  // namespace

// Takes the input that the check was made from, since wrongCurves and accepted index into it. Each
// wrong curve is rerun alone with each later accepted curve near enough to cover it, and one curve
// may yield several findings.
std::vector<CurveFinding> explainCurveStack(const CurveInput& input, const CurveStackCheck& check,
                                            bool retry, Real tolerance) {
    std::vector<CurveFinding> findings;
    for (int i : check.wrongCurves) {
        bool explained = false;
        const Curve& s = input.curves[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < check.accepted; ++j) {
            const Curve& c = input.curves[static_cast<std::size_t>(j)];
            const Real dx = static_cast<Real>(s.x) - c.x;
            const Real dy = static_cast<Real>(s.y) - c.y;
            // Such a pair cannot overlap, and skipping it saves a whole program run.
            if (std::sqrt(dx * dx + dy * dy) >= outerRadius(s) + outerRadius(c)) continue;
            const CurveInput pair = makeCurveInput({s, c});
            const ProgramResult alone = runCurves(pair, retry);
            const CurveStackCheck pairCheck = checkCurveStack(pair, alone, tolerance);
            // Index 0 is the lower curve, the one being explained; an error in the upper curve
            // alone does not count here.
            if (std::find(pairCheck.wrongCurves.begin(), pairCheck.wrongCurves.end(), 0) ==
                pairCheck.wrongCurves.end()) {
                continue;
            }
            explained = true;
            if (!isEllipse(s) && !isEllipse(c)) {
                // Two circles: the circle classes.
                const StackInput circles = makeStackInput(asCircles(pair.curves));
                const StackCheck circleCheck = checkStack(circles, alone, tolerance);
                for (const PairFinding& f : explainStack(circles, circleCheck, retry, tolerance)) {
                    findings.push_back({std::string("circles: ") + findingName(f.finding)});
                }
                continue;
            }
            findings.push_back({explainCurvePair(pair, alone, retry, tolerance)});
        }
        // The curve is wrong in the stack, yet no single later curve reproduces the error, so it
        // takes more than two curves to appear.
        if (!explained) findings.push_back({"interaction: every pair right alone"});
    }
    return findings;
}

}  // namespace geomcheck
