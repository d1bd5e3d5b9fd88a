// Stacks that mix ellipses with circles, for the report.
//
// Ellipses have no short closed form for their crossings, so the visible
// set is found by sampling each outline densely (8192 parameter angles) and
// bisecting every change between inside and outside a later curve down to
// the last bits. This misses covered pieces shorter than a sample step
// (about 0.044 degrees of parameter angle), which random stacks meet only
// at near-tangencies. For circles it agrees with the closed form of
// analytic.h.
#pragma once

#include <string>
#include <vector>

#include "analytic.h"
#include "stack_check.h"

namespace geomcheck {

// A closed curve as the exchange file describes it: centre, radius along
// its own x axis, flatness (y semi-axis / radius) and tilt in degrees.
struct Curve {
    double x = 0;
    double y = 0;
    double r = 0;
    double flat = 1;
    double tilt = 0;
};

// The point of the curve at parameter angle t (radians).
std::pair<Real, Real> curvePoint(const Curve& c, Real t);

// Negative inside the closed curve, zero on it, positive outside.
Real insideValue(const Curve& c, std::pair<Real, Real> p);

// Parameter angles of `c` whose points lie inside `cover`.
ArcSet coveredParameters(const Curve& c, const Curve& cover);

// What stays visible of curve `index` under the later curves.
ArcSet visibleParameters(const std::vector<Curve>& stack, int index);

// A random stack like randomStack's, in which about two curves in five are
// ellipses (flatness 0.4 to 0.95, any tilt).
std::vector<Curve> randomCurveStack(Random& random, double largestRadius);

struct CurveInput {
    std::vector<Curve> curves;  // as the program reads them back
    std::string text;
};
CurveInput makeCurveInput(const std::vector<Curve>& curves);

struct CurveStackCheck {
    int accepted = 0;
    int strays = 0;
    std::vector<int> wrongCurves;
    bool right = true;
};

// "Exactly right" as for circles (stack_check.h), in parameter angles, with
// the differences measured as parameter angle times radius.
CurveStackCheck checkCurveStack(const CurveInput& input, const ProgramResult& result,
                                Real tolerance);

// What is wrong with a stack, pair by pair, for the report.
struct CurveFinding {
    std::string what;  // a class name
};
std::vector<CurveFinding> explainCurveStack(const CurveInput& input, const CurveStackCheck& check,
                                            bool retry, Real tolerance);

}  // namespace geomcheck
