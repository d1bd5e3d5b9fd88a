// Where a stored curve crosses or touches the outline of the current one,
// in closed form.
//
// Put the stored curve's point at parameter angle t into the current
// curve's equation, in the current curve's own axes:
//   F(t) = (u(t) / r)² + (v(t) / (h·r))² − 1   (r, h: its radius and flatness),
//   u, v = o + p·cos t + q·sin t,
// negative inside the current curve, zero on its outline, positive outside.
// F is a trigonometric polynomial of degree 2,
//   F(t) = k0 + k1·cos t + k2·sin t + k3·cos 2t + k4·sin 2t,
// so with z = e^{it}, z²·F is a quartic in z whose roots on the unit circle
// are the roots of F. The solver does not read the roots off the circle
// (which cannot tell a tangency from two crossings a hair apart); it finds
// the extrema of F instead, the arguments of the roots of the derivative's
// quartic, and on each monotone piece between two of them finds the one
// sign change, if there is one, by Newton steps kept inside the bracket.
// An extremum at which F is zero within its rounding is a touching root.
#pragma once

#include "records/curve.h"

namespace discveil {

// F along the stored curve for the current one.
struct ConicAlong {
    double ou = 0, pu = 0, qu = 0;  // u = ou + pu·cos t − qu·sin t
    double ov = 0, pv = 0, qv = 0;  // v = ov + pv·cos t + qv·sin t
    double currentXSemiAxis = 0;    // the current curve's semi-axis along its own x axis
    double currentYSemiAxis = 0;    // and along its own y axis

    void pointAt(double cosT, double sinT, double& u, double& v) const {
        u = ou + pu * cosT - qu * sinT;
        v = ov + pv * cosT + qv * sinT;
    }
    double valueAt(double cosT, double sinT) const;
    double value(double t) const;
    struct Sample {
        double value;     // F(t)
        double slope;     // dF/dt
        double rounding;  // how far rounding can take the computed F(t) from the true value
    };
    Sample sample(double t) const;
    // k0 .. k4, formed in long double.
    void coefficients(long double k[5]) const;
};

// The stored curve seen in the current curve's frame. For a stored curve
// with flatness 1 and both tilts equal the terms are those of two circles.
ConicAlong conicAlong(const Curve& current, const Curve& stored);

inline constexpr int kMaxConicRoots = 4;

struct ConicCrossings {
    // F does not change with t: the two curves are concentric and of one
    // shape (or the same curve); `count` is 0.
    bool constant = false;
    int count = 0;
    double at[kMaxConicRoots] = {};      // radians on the stored curve, [0, 2π), increasing
    bool touching[kMaxConicRoots] = {};  // F keeps its sign across the root
};

// The roots of F: crossings and touching points.
ConicCrossings findConicCrossings(const ConicAlong& f);

}  // namespace discveil
