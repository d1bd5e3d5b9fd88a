// Generated scenes of three kinds, judged exactly right or not, and what
// remains wrong, for the report and for the tests that compare the program
// with and without its check of every cut.
//
//   circles    random stacks of 2 to 15 circles (randomStack), judged with
//              the circle closed form (analytic.h);
//   ellipses   the same stacks with about two curves in five turned into
//              ellipses of any flatness 0.4 to 0.95 and tilt
//              (randomCurveStack), judged with the conic roots (conic.h);
//   isometric  an isometric drawing: circles on the three visible faces of
//              a box, drawn as ellipses of flatness 1/√3 (0.577350 as
//              written) with their major axes tilted 0° (top face), 60° and
//              120° (the two side faces), mixed within one scene, about one
//              curve in five a true circle; some ellipses are placed as a
//              hole in a boss (concentric, same face) or as the far end of a
//              cylinder (same face, moved along the face's short axis),
//              judged with the conic roots;
//   tall       the ellipses' stacks with tall ellipses instead: flatness
//              1.05 to 3 (the radius is then the smaller semi-axis, and the
//              larger one, flatness · radius, has the stack's size), judged
//              with the conic roots. Only the report draws these.
//
// "Exactly right" is as in stack_check.h: every curve's written arcs equal
// its visible set up to pieces no longer than the tolerance, with no
// overlap and no stray record. The tolerance is 1e-4 drawing units for
// circles; for scenes with ellipses 1e-4 · max(1, largest radius / 10),
// since a pair with an ellipse may be searched again at radius 10.
#pragma once

#include <string>
#include <vector>

#include "conic.h"
#include "ellipse_check.h"
#include "stack_check.h"

namespace geomcheck {

enum class SceneKind { Circles, Ellipses, Isometric, Tall };
inline constexpr SceneKind kSceneKinds[] = {SceneKind::Circles, SceneKind::Ellipses,
                                            SceneKind::Isometric};
inline constexpr double kLargestRadii[] = {1, 10, 100, 1000, 10000};

// The report's kinds and drawing sizes (largest semi-axis), from a detail
// of a thousandth of a unit to a site plan in millimetres.
inline constexpr SceneKind kReportKinds[] = {SceneKind::Circles, SceneKind::Ellipses,
                                             SceneKind::Isometric, SceneKind::Tall};
inline constexpr double kReportSizes[] = {1e-3, 1e-2, 0.1, 1, 10, 1000, 1e6};

const char* sceneName(SceneKind kind);

// The isometric families: flatness 1/√3, tilts 0, 60 and 120 degrees.
inline constexpr double kIsometricFlatness = 0.57735026918962576;
inline constexpr double kIsometricTilts[] = {0, 60, 120};

std::vector<Curve> isometricStack(Random& random, double largestRadius);

// A scene of the kind, as the program reads it back.
CurveInput makeScene(SceneKind kind, Random& random, double largestRadius);

Real sceneTolerance(SceneKind kind, double largestRadius);

// The report's tolerance: the scene's, and below size 1 the same share of
// the size as at size 1 (a drawing in metres is judged as one in mm).
Real reportTolerance(SceneKind kind, double largestRadius);

// A stack of circles and tall ellipses (see Tall above).
std::vector<Curve> tallStack(Random& random, double largestRadius);

struct SceneCheck {
    bool right = true;
    std::vector<int> wrong;  // curves not right
    int accepted = 0;
};

SceneCheck checkScene(SceneKind kind, const CurveInput& input, const ProgramResult& result,
                      Real tolerance);

// Whether the run on `path` is exactly right for every prefix of the stack
// (the first 2, 3, ... curves): then no cut the pass made was wrong, not
// even one that a later curve happens to cover.
bool rightAtEveryStep(SceneKind kind, const CurveInput& input, Path path, Real tolerance);

// Why each wrong curve of a stack is wrong, one short class name per
// cause, and for each an input of the pair (or the stack) that shows it.
struct WrongClass {
    std::string what;
    std::string example;
};
std::vector<WrongClass> classifyWrong(SceneKind kind, const CurveInput& input,
                                      const SceneCheck& check, Path path, Real tolerance);

}  // namespace geomcheck
