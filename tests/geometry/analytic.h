// Closed-form geometry of circles, independent of the program's engine.
//
// Everything here is computed from the circle equations alone, in long
// double: where two circles cross, which part of a circle's outline a disc
// covers, and what stays visible of a circle under a stack of later discs.
// Parts of an outline are sets of parameter angles in radians (for a circle
// of flatness 1 and tilt 0 the parameter angle is the polar angle about its
// centre).
#pragma once

#include <utility>
#include <vector>

namespace geomcheck {

using Real = long double;

inline constexpr Real kPi = 3.141592653589793238462643383279502884L;
inline constexpr Real kTwoPi = 2 * kPi;

struct Circle {
    double x = 0;
    double y = 0;
    double r = 0;
};

// An angle brought into [0, 2π).
Real normalizeAngle(Real angle);

// The shortest signed difference a − b of two angles, in (−π, π].
Real angleDifference(Real a, Real b);

// The point of circle c at parameter angle t.
std::pair<Real, Real> pointAt(const Circle& c, Real t);

// Distance between two points.
Real distance(std::pair<Real, Real> p, std::pair<Real, Real> q);

// A subset of a closed curve's outline: sorted, disjoint, non-touching
// intervals of parameter angles within [0, 2π].
class ArcSet {
  public:
    static ArcSet empty() { return ArcSet(); }
    static ArcSet whole();

    // Adds the arc that runs upwards from `start` to `end` (radians, any
    // turn; `end` ≥ `start`). An arc of a whole turn or more adds everything.
    void addArc(Real start, Real end);

    ArcSet unite(const ArcSet& other) const;
    ArcSet intersect(const ArcSet& other) const;
    ArcSet complement() const;
    ArcSet symmetricDifference(const ArcSet& other) const;

    // Total angular measure, radians.
    Real measure() const;
    // Angular lengths of the connected pieces on the closed curve (a piece
    // through angle 0 counts once).
    std::vector<Real> componentLengths() const;
    // Connected pieces on the closed curve as (start, end), start in [0, 2π),
    // end ≥ start (end beyond 2π for a piece through 0).
    std::vector<std::pair<Real, Real>> components() const;

    bool isEmpty() const { return pieces_.empty(); }
    bool isWhole() const;
    bool contains(Real angle) const;

    const std::vector<std::pair<Real, Real>>& pieces() const { return pieces_; }

  private:
    void normalize();
    std::vector<std::pair<Real, Real>> pieces_;
};

// How disc `cover` lies against the outline of circle `c`.
enum class Cover {
    None,      // apart, touching from outside, or lying inside c
    Crossing,  // the outlines cross at two points
    All,       // c lies inside the disc (touching from inside included)
};

struct CoverResult {
    Cover kind = Cover::None;
    Real direction = 0;  // polar angle, about c's centre, of cover's centre
    Real halfAngle = 0;  // the covered arc is direction ± halfAngle
};

// The part of c's outline inside the closed disc `cover`.
CoverResult coverOf(const Circle& c, const Circle& cover);

// The same as an arc set.
ArcSet coveredArc(const Circle& c, const Circle& cover);

// Parameter angles on c of the crossing points of c with `other` (two
// angles when they cross, none otherwise; touching gives none).
std::vector<Real> crossingAngles(const Circle& c, const Circle& other);

// The acute angle, radians, between the two outlines at their crossing
// points (0 for tangency). Only meaningful when they cross.
Real crossingAngle(const Circle& a, const Circle& b);

// What stays visible of circle `index` of a stack in which every later
// circle lies on top of the earlier ones.
ArcSet visibleArc(const std::vector<Circle>& stack, int index);

}  // namespace geomcheck
