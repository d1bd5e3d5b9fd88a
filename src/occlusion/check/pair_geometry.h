// The exact geometry of a crossed pair: where the stored curve lies inside
// the current one, and how far from its outline.
//
//   - two circles: by the distance of each stored point from the current
//     centre, in closed form;
//   - two ellipses of one shape and tilt: in closed form, on the pair with
//     y divided by the flatness, which turns both into circles;
//   - other pairs: by the current curve's conic equation along the stored
//     curve, whose roots (at most four) are found in closed form
//     (conic_crossings.h).
//
// The crossings of two circles are formed here once, for the check and for
// the retry of a pair the search could not cut.
#pragma once

#include "occlusion/angles.h"
#include "occlusion/check/conic_crossings.h"
#include "records/curve.h"
#include "text/invariant.h"

namespace discveil {

inline constexpr double kTwoPi = 2 * kPi;

// A parameter angle in radians brought into [0, 2π).
double withinTwoPi(double t);

bool isTwoCircles(const Curve& current, const Curve& stored);

// ---------------------------------------------------------------- two circles

// Two circles, the first centred at the origin, the second at (dx, dy).
// Where they cross, the crossings lie at phi ± atFirst() about the first
// centre and at phi ± atSecond() about the second.
struct TwoCircles {
    double d = 0;    // centre distance
    double phi = 0;  // direction from the first centre to the second
    double a = 0;    // from the first centre to the crossings' chord, along phi
    double h2 = 0;   // half the chord, squared: positive where they cross

    double atFirst() const;
    double atSecond() const;
};

TwoCircles twoCircles(double dx, double dy, double firstRadius, double secondRadius);

// The stored circle as seen from the current centre.
struct CirclePair {
    TwoCircles circles;
    double storedTilt = 0;  // radians
    double currentRadius = 0;
    double storedRadius = 0;
    bool crosses = false;
    double beta = 0;  // the crossings lie at phi ± beta about the stored centre
};

CirclePair circlePair(const Curve& current, const Curve& stored);

// Distance from the current centre to the stored circle's point at t.
double centreDistance(const CirclePair& p, double t);

// ---------------------------------------------------------------- other pairs

// The stored curve in the current curve's own frame, and the current
// curve's conic F = (u / r)² + (v / (h r))² − 1 along it (r and h the
// current radius and flatness): negative inside the current curve,
// positive outside.
struct ConicPair {
    double ox = 0, oy = 0;  // stored centre relative to the current one, current frame
    double c = 1, s = 0;    // cosine and sine of the tilt difference
    double currentRadius = 0, currentFlatness = 0, storedRadius = 0, storedFlatness = 0;
    bool sameShape = false;  // same flatness (not 1) and the identical tilt

    double valueAt(double cosT, double sinT) const;
    double value(double t) const;
    // First-order distance of the stored point at t from the current outline.
    double distance(double t) const;

  private:
    void pointAt(double cosT, double sinT, double& u, double& v) const;
    double valueOf(double u, double v) const;
};

ConicPair conicPair(const Curve& current, const Curve& stored);

// Whether the piece (u, v) between two consecutive roots lies inside the
// current curve.
bool pieceIsInside(const ConicPair& f, double u, double v);

// ---------------------------------------------------------------- angle sets

// A conic has at most four roots; two circles have four breaks.
inline constexpr int kMaxRoots = kMaxConicRoots;
// Cut points of the judgement: the breaks, the ends of two drawn arcs after
// and of one before.
inline constexpr int kMaxCutPoints = kMaxRoots + 6;

// A sorted set of parameter angles in [0, 2π).
struct AngleSet {
    int count = 0;
    double at[kMaxCutPoints];

    void add(double t) {
        // Bounded by construction (see kMaxRoots).
        DISCVEIL_INVARIANT(count < kMaxCutPoints);
        if (count < kMaxCutPoints) at[count++] = t;
    }
    // Sorts the angles and merges those within `within` of each other, also
    // across 2π: the first of them stands for all.
    void sortAndMerge(double within);
};

// ---------------------------------------------------------------- visibility

// Where the stored curve lies outside the current one, and how far.
struct ExactVisibility {
    bool circles = false;
    CirclePair circle;
    ConicPair conic;
    AngleSet breaks;         // parameter angles between which visibility and the distance behave
    double perRadian = 0;    // arc length per radian of parameter angle, at most
    int conicCrossings = 0;  // roots of the conic at which it changes sign

    // Whether the piece (u, v), on which visibility does not change, lies
    // outside the current curve.
    bool visibleOn(double u, double v) const;
    double distance(double t) const;
    // The largest distance on [u, v], or the first one found beyond
    // `enough`.
    double largestDistanceUpTo(double u, double v, double enough) const;
    // Whether the two curves cross, where that is known in closed form.
    bool cross() const;
};

// The exact visibility of the pair, found once for the retry, the judgement
// and the replacement.
void exactVisibility(const Curve& current, const Curve& stored, ExactVisibility& x);

// An arc (start, start + length) hidden under the current curve; radians.
struct HiddenArc {
    double start;
    double length;
};

// The pieces between consecutive roots that lie inside the current curve,
// adjacent ones joined, in order of their starts; or all of the curve.
struct HiddenArcs {
    bool all = false;
    int count = 0;
    HiddenArc arcs[kMaxRoots];
};

void findHiddenArcs(const ConicPair& f, const AngleSet& roots, HiddenArcs& hidden);

}  // namespace discveil
