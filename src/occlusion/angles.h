// Angle conventions and primitives shared by the occlusion engine.
//
// Angles are degrees in records, in the arc table and in trace lines, and
// radians inside the geometry: degrees * kPi / 180 with the product formed
// first, and back as radians * 180 / kPi.
#pragma once

#include <cmath>

namespace discveil {

// The double nearest to pi.
inline constexpr double kPi = 3.141592653589793;

inline double degreesToRadians(double degrees) { return (degrees * kPi) / 180; }
inline double radiansToDegrees(double radians) { return (radians * 180) / kPi; }

// Turns the pair source = (x, y) by `angle` radians into destination; the
// two may be the same pair. A positive angle turns x towards y.
inline void rotate(const double* source, double angle, double* destination) {
    const double x = source[0];
    const double y = source[1];
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    destination[0] = x * c - y * s;
    destination[1] = x * s + y * c;
}

// Brings an angle in degrees into 0 to 360 by whole turns. Both ends are
// possible: a positive multiple of 360 gives 360, 0 and a negative multiple
// give 0. NaN and infinity come back unchanged.
double withinOneTurn(double degrees);

// Turns a (start, end) pair in degrees into an increasing interval, the
// start moved down a turn where the pair runs through 0. A start above an
// end of exactly 0 is left as it is.
void toIncreasingInterval(double* pair);

}  // namespace discveil
