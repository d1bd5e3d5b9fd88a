// A whole curve for engine tests: a circle unless a flatness is given.
#pragma once

#include "records/curve.h"

namespace discveil {

inline Curve curve(double x, double y, double radius, double flatness = 1, double tilt = 0) {
    return Curve{x, y, radius, flatness, tilt};
}

}  // namespace discveil
