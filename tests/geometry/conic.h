// Where a closed curve (circle or ellipse) runs inside another one, from the
// conic equations alone, in long double, independent of the program's engine.
//
// Put the parametric point of curve c into the implicit equation of the
// cover e. With (U, W) the point in e's own axes divided by e's semi-axes,
//   F(t) = U(t)² + W(t)² − 1,   U, W = o + p·cos t + q·sin t,
// and F is a trigonometric polynomial of degree 2 in c's parameter angle t:
//   F(t) = k0 + k1·cos t + k2·sin t + k3·cos 2t + k4·sin 2t,
// negative inside e, zero on its outline, positive outside. It has at most
// four roots. They are found exactly, not by sampling:
//   - turn the parameter by a t0 at which F(t0 + π) is as far from zero as
//     eight trial angles give, so that the half-angle substitution
//     z = tan((t − t0)/2) never needs z = ∞ (t = t0 + π is no root);
//   - (1 + z²)²·F is then a real quartic in z; its real roots are isolated
//     between the real roots of its derivative (recursively down to a line)
//     and bisected to the last bit on each monotone piece, so no root is
//     missed however close two of them lie;
//   - a critical point at which the quartic is zero is a touching root
//     (tangency, a double root); where rounding dips it below zero there,
//     two crossings a hair apart are found instead;
//   - every root goes back to t and is polished by Newton steps on F itself.
// The covered set is the union of the pieces between consecutive crossing
// roots where F is negative.
#pragma once

#include <vector>

#include "analytic.h"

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

// F along curve c for the cover e, in its two forms: the direct one
// (U² + W² − 1, for values) and the five coefficients (for the roots).
class ConicAlong {
  public:
    ConicAlong(const Curve& c, const Curve& cover);

    Real value(Real t) const;
    Real derivative(Real t) const;

    // k0 .. k4 as in the header comment.
    const Real* coefficients() const { return k_; }
    Real fromCoefficients(Real t) const;

    // The sine of the angle between the two outlines at c's parameter t.
    Real crossingSine(Real t) const;

  private:
    // U = ou + pu·cos t + qu·sin t, W = ow + pw·cos t + qw·sin t.
    Real ou_, pu_, qu_, ow_, pw_, qw_;
    Real A_, B_;  // the cover's semi-axes
    Real k_[5];
};

struct ConicRoot {
    Real t = 0;             // parameter angle on c, [0, 2π)
    bool crossing = false;  // F changes sign here (false: the curves touch)
};

struct ConicRoots {
    std::vector<ConicRoot> roots;  // sorted by t
    bool coincident = false;       // F is zero everywhere: the same curve
};

// The roots of F along c for the cover.
ConicRoots conicRoots(const Curve& c, const Curve& cover);

// The parameter angles of c inside the closed cover (the whole curve when
// the two coincide).
ArcSet conicCovered(const Curve& c, const Curve& cover);

// The real roots in (lo, hi) of the real polynomial with coefficients
// p[0] + p[1]·z + ..., sorted, each found once; `touching` gets the roots at
// which the polynomial does not change sign. Exposed for its own tests.
std::vector<Real> polynomialRoots(const std::vector<Real>& p, Real lo, Real hi,
                                  std::vector<bool>* touching = nullptr);

// The sine of the angle at which c crosses the cover's outline at its
// parameter angle t (1 for a right angle, 0 for tangency).
Real crossingSine(const Curve& c, const Curve& cover, Real t);

}  // namespace geomcheck
