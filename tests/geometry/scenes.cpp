/*
 * Draws random stacks for the four scene kinds, judges a run's result against the exact answer,
 * and names why curves came out wrong. A caller draws an input with makeScene, runs it through
 * runCurves and passes the result to checkScene, which picks the circle or the curve checker and
 * reduces either answer to one SceneCheck. If that is not right, classifyWrong runs each wrong
 * curve again alone with later curves near enough to overlap it, and classifyPair labels each bad
 * pair. The functions keep no state of their own, but the order of draws from the caller's Random
 * decides the scene.
 */
#include "scenes.h"

#include <algorithm>
#include <cmath>

namespace geomcheck {

namespace {

// Exact comparison works because the circles built here get the literal 1, not a computed
// flatness.
bool isEllipse(const Curve& c) { return c.flat != 1; }

// r is the larger semi-axis only while flat is at most 1; tall curves have flat above 1, so r *
// flat wins there.
Real outerRadius(const Curve& c) { return std::max(c.r, c.r * c.flat); }

// Compares bounding circles, so it can accept ellipses that do not meet but does not reject a pair
// that overlaps. Widening to Real before subtracting keeps digits when the centres are large and
// close.
bool overlapping(const Curve& a, const Curve& b) {
    const Real dx = static_cast<Real>(a.x) - b.x;
    const Real dy = static_cast<Real>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy) < outerRadius(a) + outerRadius(b);
}

// Drops flat and tilt, so it suits only inputs made entirely of circles.
StackInput asStackInput(const CurveInput& input) {
    StackInput s;
    s.text = input.text;
    for (const Curve& c : input.curves) s.circles.push_back({c.x, c.y, c.r});
    return s;
}

}  // namespace

// The report writes this name as the first of several space-separated fields, so it must stay a
// single word.
const char* sceneName(SceneKind kind) {
    switch (kind) {
        case SceneKind::Circles:
            return "circles";
        case SceneKind::Ellipses:
            return "ellipses";
        case SceneKind::Isometric:
            return "isometric";
        case SceneKind::Tall:
            return "tall";
    }
    return "?";
}

std::vector<Curve> isometricStack(Random& random, double largestRadius) {
    std::vector<Curve> curves;
    for (const Circle& c : randomStack(random, largestRadius)) {
        Curve k{c.x, c.y, c.r, 1, 0};
        const double u = random.uniform();
        if (u < 0.2) {
            curves.push_back(k);  // a true circle
            continue;
        }
        // An earlier ellipse to build on: a hole in a boss (concentric, the
        // same face) or the far end of a cylinder (the same face, moved along
        // the face's short axis, the cylinder's axis in the drawing).
        const Curve* base = nullptr;
        // Up to four random picks look for an ellipse; if none turns up, the curve becomes a fresh
        // isometric face below. base points into curves, so nothing may be appended until its last
        // use.
        if (u < 0.45) {
            for (std::size_t n = 0; n < 4 && !curves.empty(); ++n) {
                const Curve& b =
                    curves[static_cast<std::size_t>(random.below(static_cast<int>(curves.size())))];
                if (isEllipse(b)) {
                    base = &b;
                    break;
                }
            }
        }
        if (base != nullptr) {
            k.flat = base->flat;
            k.tilt = base->tilt;
            if (random.below(2) == 0) {
                k.x = base->x;
                k.y = base->y;
                k.r = base->r * random.uniform(0.3, 0.95);
            } else {
                const double along = base->r * random.uniform(0.1, 1.5);
                // With a tilt of 30 the direction is 120 degrees, so the copy moves by (-0.5,
                // 0.866) times along.
                const double axis = (base->tilt + 90) * 3.141592653589793 / 180;
                k.x = base->x + along * std::cos(axis);
                k.y = base->y + along * std::sin(axis);
                k.r = base->r;
            }
        } else {
            k.flat = kIsometricFlatness;
            k.tilt = kIsometricTilts[random.below(3)];
        }
        curves.push_back(k);
    }
    return curves;
}

CurveInput makeScene(SceneKind kind, Random& random, double largestRadius) {
    switch (kind) {
        case SceneKind::Circles: {
            std::vector<Curve> curves;
            for (const Circle& c : randomStack(random, largestRadius))
                curves.push_back({c.x, c.y, c.r, 1, 0});
            return makeCurveInput(curves);
        }
        case SceneKind::Ellipses:
            return makeCurveInput(randomCurveStack(random, largestRadius));
        case SceneKind::Isometric:
            return makeCurveInput(isometricStack(random, largestRadius));
        case SceneKind::Tall:
            return makeCurveInput(tallStack(random, largestRadius));
    }
    return {};
}

// Circles keep a fixed tolerance at every size. For the other kinds it grows in proportion above
// radius 10: at radius 1000 it is 100 * kTolerance, at radius 5 still kTolerance.
Real sceneTolerance(SceneKind kind, double largestRadius) {
    if (kind == SceneKind::Circles) return kTolerance;
    return kTolerance * std::max(1.0, largestRadius / 10);
}

// Below radius 1 a fixed tolerance would be large beside the drawing, so it shrinks with it:
// radius 0.001 gives 0.001 * kTolerance. Both branches agree at radius 1.
Real reportTolerance(SceneKind kind, double largestRadius) {
    if (largestRadius < 1) return sceneTolerance(kind, 1) * largestRadius;
    return sceneTolerance(kind, largestRadius);
}

std::vector<Curve> tallStack(Random& random, double largestRadius) {
    std::vector<Curve> curves;
    for (const Circle& c : randomStack(random, largestRadius)) {
        Curve k{c.x, c.y, c.r, 1, 0};
        if (random.uniform() < 0.4) {
            k.flat = random.uniform(1.05, 3);
            k.tilt = random.uniform(0, 180);
            // Radius 6 with flat 2 gives r = 3, and the other semi-axis is 6 again.
            k.r = c.r / k.flat;  // the larger semi-axis keeps the circle's size
        }
        curves.push_back(k);
    }
    return curves;
}

SceneCheck checkScene(SceneKind kind, const CurveInput& input, const ProgramResult& result,
                      Real tolerance) {
    SceneCheck check;
    if (kind == SceneKind::Circles) {
        const StackCheck s = checkStack(asStackInput(input), result, tolerance);
        check.right = s.right;
        check.wrong = s.wrongCircles;
        check.accepted = s.accepted;
    } else {
        const CurveStackCheck s = checkCurveStack(input, result, tolerance);
        check.right = s.right;
        check.wrong = s.wrongCurves;
        check.accepted = s.accepted;
    }
    return check;
}

// Runs each prefix afresh, since a later curve can hide an earlier mistake from a check of the
// full stack alone. Stacks of fewer than two curves return true without a run.
bool rightAtEveryStep(SceneKind kind, const CurveInput& input, Path path, Real tolerance) {
    for (std::size_t n = 2; n <= input.curves.size(); ++n) {
        const CurveInput prefix =
            makeCurveInput(std::vector<Curve>(input.curves.begin(), input.curves.begin() + n));
        if (!checkScene(kind, prefix, runCurves(prefix, path), tolerance).right) return false;
    }
    return true;
}

namespace {

// Unites the parameter ranges written for one curve. A whole or zero-length record counts as the
// full turn and ends the search; with no record the set stays empty.
ArcSet writtenOf(const ProgramResult& result, int index) {
    ArcSet written;
    for (const WrittenArc& arc : result.arcs) {
        if (arc.circle != index) continue;
        if (arc.whole || arc.zeroLength) return ArcSet::whole();
        const auto t = arc.radians();
        ArcSet piece;
        piece.addArc(t.first, t.second);
        written = written.unite(piece);
    }
    return written;
}

bool anyWritten(const ProgramResult& result, int index) {
    for (const WrittenArc& arc : result.arcs) {
        if (arc.circle == index) return true;
    }
    return false;
}

// How far from the true crossings of s with the later curves `covers` the
// search may place its cuts, in parameter angle times radius: it places a
// cut within 1e-5 of the later outline (1e-5 at radius 10 for a pair
// searched again there), which along the outline is up to 1e-5 / sin γ at
// a crossing of angle γ, and in parameter angle times radius up to
// 1 / flatness times that.
Real searchPrecision(const Curve& s, const std::vector<Curve>& covers, Real tolerance,
                     int* crossings = nullptr) {
    Real reach = 1e-5L;
    Real sine = 1;
    int count = 0;
    for (const Curve& c : covers) {
        if (isEllipse(s) || isEllipse(c))
            reach = std::max(reach, 1e-5L * std::max(1.0, std::max(s.r, c.r) / 10));
        for (const ConicRoot& r : conicRoots(s, c).roots) {
            // Roots where the curves touch without crossing are skipped, so they neither count nor
            // lower the sine.
            if (!r.crossing) continue;
            ++count;
            sine = std::min(sine, crossingSine(s, c, r.t));
        }
    }
    if (crossings) *crossings = count;
    // With reach 1e-5, sine 0.5 and flat 0.6 this is 1.5e-5 / 0.3 = 5e-5, unless tolerance is
    // larger. The floor of 1e-9 prevents a division by zero at a tangency.
    return std::max(tolerance, 1.5L * reach / (std::max(sine, 1e-9L) * std::min(s.flat, 1.0)));
}

// Expects the lower curve at index 0 and a pair already found wrong. The label is the key under
// which the report groups pairs, so it holds no coordinates.
std::string classifyPair(SceneKind kind, const CurveInput& pair, const ProgramResult& alone,
                         Real tolerance) {
    const Curve& s = pair.curves[0];
    const Curve& c = pair.curves[1];
    const std::string what = std::string(isEllipse(s) ? "ellipse" : "circle") + " under " +
                             (isEllipse(c) ? "ellipse" : "circle") + ": ";
    int crossings = 0;
    const Real precision = searchPrecision(s, {c}, tolerance, &crossings);
    const std::string count = " (" + std::to_string(crossings) + " crossings)";
    Real sine = 1;
    for (const ConicRoot& r : conicRoots(s, c).roots) {
        if (r.crossing) sine = std::min(sine, crossingSine(s, c, r.t));
    }
    if (checkScene(kind, pair, alone, precision).right)
        return what + "right within the search's precision, 1e-5 / sin(crossing angle)";
    const ArcSet written = writtenOf(alone, 0);
    const ArcSet covered = coveredParameters(s, c);
    const std::string tangent = sine < 1e-3L ? ", near-tangent" : "";
    // Must come before the set comparisons: an empty written set would otherwise be labelled as a
    // bad cut.
    if (!anyWritten(alone, 0)) return what + "hidden although partly visible" + count + tangent;
    if (written.isWhole()) {
        if (covered.isWhole()) return what + "inside the later curve, left whole";
        return what + "not cut" + count + tangent;
    }
    if (covered.isEmpty()) return what + "cut although nothing is covered" + count;
    // Longest stretch where written and covered disagree. If the hidden side was kept, say 10 to
    // 70 degrees both covered and written, the two sets agree and this is near 0; a correct cut
    // would differ around the whole turn.
    Real kept = 0;
    for (Real length : written.symmetricDifference(covered).componentLengths())
        kept = std::max(kept, length * s.r);
    if (kept <= 10 * tolerance) return what + "the covered side kept" + count + tangent;
    return what + "cut at wrong places" + count + tangent;
}

}  // namespace

// path must be the one that produced check, or the reruns explain a different result. A wrong
// curve gives one entry per bad pair, or a single interaction entry if there is none.
std::vector<WrongClass> classifyWrong(SceneKind kind, const CurveInput& input,
                                      const SceneCheck& check, Path path, Real tolerance) {
    std::vector<WrongClass> classes;
    for (int i : check.wrong) {
        bool explained = false;
        const Curve& s = input.curves[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < check.accepted; ++j) {
            const Curve& c = input.curves[static_cast<std::size_t>(j)];
            if (!overlapping(s, c)) continue;
            const CurveInput pair = makeCurveInput({s, c});
            const ProgramResult alone = runCurves(pair, path);
            const SceneCheck pairCheck = checkScene(kind, pair, alone, tolerance);
            // Only index 0, the lower curve, matters here; a fault in the upper one does not
            // explain curve i.
            if (std::find(pairCheck.wrong.begin(), pairCheck.wrong.end(), 0) ==
                pairCheck.wrong.end())
                continue;
            explained = true;
            classes.push_back({classifyPair(kind, pair, alone, tolerance), pair.text});
        }
        if (explained) continue;
        // Every pair is right on its own: the curve was cut after earlier
        // cuts had split it. Within the search's precision at its crossings
        // with all later curves, or not.
        const std::vector<Curve> later(input.curves.begin() + i + 1,
                                       input.curves.begin() + check.accepted);
        // The tolerance is derived from the crossings of curve i, so only i is looked up in the
        // looser result.
        const SceneCheck loose =
            checkScene(kind, input, runCurves(input, path), searchPrecision(s, later, tolerance));
        const bool within =
            std::find(loose.wrong.begin(), loose.wrong.end(), i) == loose.wrong.end();
        classes.push_back({within ? "interaction: every pair right alone; right within the "
                                    "search's precision"
                                  : "interaction: every pair right alone",
                           input.text});
    }
    return classes;
}

}  // namespace geomcheck
