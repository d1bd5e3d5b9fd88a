// Stacks that mix ellipses with circles, for the report and the tests.
//
// The visible set of a curve comes from the conic equations (conic.h): the
// roots of each later curve's implicit equation along it, found exactly, so
// that a covered piece however short (a near-tangency) is not missed. The
// older path, sampling each outline at 8192 parameter angles and bisecting
// every change between inside and outside, is kept beside it to compare
// with: it misses covered pieces shorter than a sample step (about 0.044
// degrees of parameter angle).
#pragma once

#include <string>
#include <vector>

#include "analytic.h"
#include "conic.h"
#include "stack_check.h"

namespace geomcheck {

// Parameter angles of `c` whose points lie inside `cover`, from the roots
// of the conic equation.
ArcSet coveredParameters(const Curve& c, const Curve& cover);

// The same by sampling 8192 parameter angles and bisecting between them.
ArcSet sampledCoveredParameters(const Curve& c, const Curve& cover);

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

// One whole pass over the curves on the given path.
ProgramResult runCurves(const CurveInput& input, Path path, int traceLevel = 0);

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
