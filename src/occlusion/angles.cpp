#include "occlusion/angles.h"

#include <cmath>

namespace discveil {

namespace {

// Beyond this many turns whole turns are taken off by a remainder first:
// adding 360 no longer changes an angle of 1e19, and the turn-by-turn loop
// would never end. Angles of the pass stay within a few turns of the range.
constexpr double kLongestTurnLoop = 360.0 * 65536.0;

}  // namespace

double withinOneTurn(double degrees) {
    if (!std::isfinite(degrees)) return degrees;
    if (std::fabs(degrees) > kLongestTurnLoop) degrees = std::fmod(degrees, 360.0);
    while (degrees < 0) degrees += 360;
    while (degrees > 360) degrees -= 360;
    return degrees;
}

void toIncreasingInterval(double* pair) {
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

}  // namespace discveil
