#include "occlusion/arc_table.h"

#include <cmath>

namespace discveil {

void __ROT(const double* src, double angle, double* dst) {
    const double x = src[0];
    const double y = src[1];
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    dst[0] = x * c - y * s;
    dst[1] = x * s + y * c;
}

namespace {

// Beyond this many turns whole turns are taken off by a remainder first:
// adding 360 no longer changes an angle of 1e19, and the turn-by-turn loop
// would never end. Angles of the pass stay within a few turns of the range.
constexpr double kLongestTurnLoop = 360.0 * 65536.0;

}  // namespace

double K0to360(double angle) {
    if (!std::isfinite(angle)) return angle;
    if (std::fabs(angle) > kLongestTurnLoop) angle = std::fmod(angle, 360.0);
    while (angle < 0) angle += 360;
    while (angle > 360) angle -= 360;
    return angle;
}

void __KSTEN(double* pair) {
    const double s = pair[0];
    const double e = pair[1];
    if (e > 0 && s > e) {
        pair[0] = s - 360;
    } else if (s > e && e < 0) {
        pair[0] = s - 360;
    } else if (e > s && e < 0) {
        pair[0] = s + 360;
        pair[1] = e + 360;
    }
}

void __XSTEN(double* pair) {
    const double first = pair[0];
    pair[0] = pair[1];
    pair[1] = first;
}

}  // namespace discveil
