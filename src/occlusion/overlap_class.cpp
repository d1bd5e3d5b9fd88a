/*
 * Sorts a pair of curves by centre distance and semi-axes alone, with a margin that shrinks with
 * pairs smaller than one unit.
 */
#include "occlusion/overlap_class.h"

#include <algorithm>

namespace discveil {

double largerSemiAxis(const Curve& c) { return c.flatness > 1 ? c.flatness * c.radius : c.radius; }

double smallerSemiAxis(const Curve& c) { return c.flatness > 1 ? c.radius : c.flatness * c.radius; }

double pairSize(const Curve& a, const Curve& b) {
    return std::max(largerSemiAxis(a), largerSemiAxis(b));
}

double marginForSize(double size) {
    return size > 0 && size < 1 ? kOverlapMargin * size : kOverlapMargin;
}

Overlap classifyOverlap(const Curve& current, const Curve& stored, double centreDistance) {
    // The margin counts as extra distance, so it eases the apart test and tightens both
    // containment tests: radii 10 and 10 at 19.999995 give 20.000005, hence apart.
    const double d = centreDistance + marginForSize(pairSize(current, stored));
    if (d >= largerSemiAxis(current) + largerSemiAxis(stored)) return Overlap::Apart;
    if (smallerSemiAxis(stored) - largerSemiAxis(current) >= d) return Overlap::Enclosing;
    if (smallerSemiAxis(current) - largerSemiAxis(stored) >= d) return Overlap::Inside;
    return Overlap::Crossing;
}

}  // namespace discveil
