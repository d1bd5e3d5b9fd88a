// How a stored curve lies against the current one, by centres and
// semi-axes alone, and the sizes the engine's margins follow.
//
// A curve's semi-axes are its radius (along its own x axis) and flatness ·
// radius (along its own y axis); for a flatness above 1 the second is the
// larger. The margin of the tests is 1e-5 drawing units for a pair whose
// larger semi-axis is 1 or more, and 1e-5 of that semi-axis below 1: a
// drawing in metres, or a detail of a hundredth of a unit, is judged as
// finely as one in millimetres.
#pragma once

#include "records/curve.h"

namespace discveil {

// The margin of the overlap tests for pairs of size 1 and above.
inline constexpr double kOverlapMargin = 0.00001;

// The larger and the smaller semi-axis. For a flatness up to 1 these are
// the radius and flatness · radius, formed as the rules form them.
double largerSemiAxis(const Curve& c);
double smallerSemiAxis(const Curve& c);

// The larger semi-axis of the two curves: the size of the pair.
double pairSize(const Curve& a, const Curve& b);

// kOverlapMargin · size for a size between 0 and 1, else kOverlapMargin.
double marginForSize(double size);

enum class Overlap { Apart, Enclosing, Inside, Crossing };

// Apart when the centres lie at least the sum of the larger semi-axes
// apart; enclosing when the stored curve's smaller semi-axis exceeds the
// current one's larger by the centre distance; inside the other way round;
// else crossing. Each test holds on equality and needs a clearance of the
// margin.
Overlap classifyOverlap(const Curve& current, const Curve& stored, double centreDistance);

}  // namespace discveil
