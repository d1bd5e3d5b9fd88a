/*
 * Works out where a stored curve lies inside the current one and how far it strays from the
 * outline. exactVisibility() sends two circles down a distance path and other pairs down a conic
 * path, and fills the breaks between which a piece is wholly inside or outside. visibleOn(),
 * distance(), largestDistanceUpTo() and cross() then answer from that result, so it must be filled
 * first. findHiddenArcs() takes sorted roots of the conic and joins the inside pieces into arcs.
 */
#include "occlusion/check/pair_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace discveil {
namespace {

// Roots closer than this are one root.
constexpr double kRootMerge = 1e-13;
// A wrong piece of a conic pair is sampled at least every quarter degree.
constexpr double kSampleStep = (0.25 * kPi) / 180;

// Strict, so a piece whose samples are all exactly 0 counts as outside, hence visible.
bool isInside(double F) { return F < 0; }

}  // namespace

double withinTwoPi(double t) {
    double r = std::fmod(t, kTwoPi);
    if (r < 0) r += kTwoPi;
    // A tiny negative remainder such as -1e-20 becomes exactly 2π when 2π is added; this keeps the
    // range half open.
    if (r >= kTwoPi) r = 0;
    return r;
}

bool isTwoCircles(const Curve& current, const Curve& stored) {
    // Compared exactly: a flatness a hair off 1 takes the conic path. Radii and tilts do not
    // matter here.
    return current.flatness == 1 && stored.flatness == 1;
}

// ---------------------------------------------------------------- two circles

TwoCircles twoCircles(double dx, double dy, double firstRadius, double secondRadius) {
    TwoCircles c;
    c.d = std::sqrt(dx * dx + dy * dy);
    c.phi = std::atan2(dy, dx);
    // With d = 5 and radii 4 and 3, a = (25 + 16 - 9) / 10 = 3.2 and h2 = 16 - 10.24 = 5.76, a
    // half chord of 2.4. Concentric circles divide by zero here, which circlePair() screens out.
    c.a = (c.d * c.d + firstRadius * firstRadius - secondRadius * secondRadius) / (2 * c.d);
    c.h2 = firstRadius * firstRadius - c.a * c.a;
    return c;
}

double TwoCircles::atFirst() const { return std::atan2(std::sqrt(h2), a); }
// a - d is negative when the chord lies on the first centre's side of the second; atan2 then gives
// the obtuse angle. In the example above it is atan2(2.4, -1.8), about 127 degrees. A negative h2
// would give NaN, so h2 must be checked first.
double TwoCircles::atSecond() const { return std::atan2(std::sqrt(h2), a - d); }

CirclePair circlePair(const Curve& current, const Curve& stored) {
    CirclePair p;
    p.circles =
        twoCircles(stored.x - current.x, stored.y - current.y, current.radius, stored.radius);
    p.storedTilt = degreesToRadians(stored.tilt);
    p.currentRadius = current.radius;
    p.storedRadius = stored.radius;
    // Touching circles do not count as crossing: d = 5 with radii 2 and 3 gives a = 2 and h2 = 0.
    p.crosses = p.circles.d > 0 && p.circles.h2 > 0 && std::isfinite(p.circles.h2);
    if (p.crosses) p.beta = p.circles.atSecond();
    return p;
}

double centreDistance(const CirclePair& p, double t) {
    const double d = p.circles.d;
    const double r = p.storedRadius;
    // Law of cosines: the distance is d + r where t + tilt points along phi, and |d - r| on the
    // opposite side.
    const double square = d * d + r * r + 2 * d * r * std::cos(t + p.storedTilt - p.circles.phi);
    // Rounding can take the square of a touching point a hair below 0.
    return std::sqrt(square > 0 ? square : 0);
}

// ---------------------------------------------------------------- other pairs

void ConicPair::pointAt(double cosT, double sinT, double& u, double& v) const {
    u = ox + storedRadius * c * cosT - storedFlatness * storedRadius * s * sinT;
    v = oy + storedRadius * s * cosT + storedFlatness * storedRadius * c * sinT;
}

double ConicPair::valueOf(double u, double v) const {
    const double p = u / currentRadius;
    const double q = v / (currentFlatness * currentRadius);
    return p * p + q * q - 1;
}

double ConicPair::valueAt(double cosT, double sinT) const {
    double u, v;
    pointAt(cosT, sinT, u, v);
    return valueOf(u, v);
}

double ConicPair::value(double t) const { return valueAt(std::cos(t), std::sin(t)); }

double ConicPair::distance(double t) const {
    double u, v;
    pointAt(std::cos(t), std::sin(t), u, v);
    const double r = currentRadius;
    const double hr = currentFlatness * currentRadius;
    // |F| divided by the length of its gradient, accurate only near the outline. For a current
    // circle of radius 2 and the point (3, 0), F = 1.25 and the gradient is 1.5, giving 0.83 where
    // the true distance is 1.
    return std::fabs(valueOf(u, v)) / std::hypot((2 * u) / (r * r), (2 * v) / (hr * hr));
}

ConicPair conicPair(const Curve& current, const Curve& stored) {
    ConicPair f;
    const double theta1 = degreesToRadians(current.tilt);
    const double theta2 = degreesToRadians(stored.tilt);
    const double offset[2] = {stored.x - current.x, stored.y - current.y};
    double turned[2];
    rotate(offset, -theta1, turned);
    f.ox = turned[0];
    f.oy = turned[1];
    f.c = std::cos(theta2 - theta1);
    f.s = std::sin(theta2 - theta1);
    f.currentRadius = current.radius;
    f.currentFlatness = current.flatness;
    f.storedRadius = stored.radius;
    f.storedFlatness = stored.flatness;
    f.sameShape =
        current.flatness == stored.flatness && current.flatness != 1 && current.tilt == stored.tilt;
    return f;
}

// F keeps its side on the piece, but where the curves touch it only grazes
// 0 and rounding can put it on either side: the piece is judged by the
// sample farthest from 0.
bool pieceIsInside(const ConicPair& f, double u, double v) {
    constexpr int kPieceSamples = 8;
    double farthest = 0;
    // The ends are left out because F is about 0 at a root and tells nothing about the side.
    for (int k = 1; k < kPieceSamples; ++k) {
        const double F = f.value(u + ((v - u) * k) / kPieceSamples);
        if (std::fabs(F) > std::fabs(farthest)) farthest = F;
    }
    return isInside(farthest);
}

// ---------------------------------------------------------------- angle sets

void AngleSet::sortAndMerge(double within) {
    std::sort(at, at + count);
    int kept = 0;
    for (int k = 0; k < count; ++k) {
        if (kept == 0 || at[k] - at[kept - 1] > within) at[kept++] = at[k];
    }
    // One check across 2π is enough: the angle kept before the last is more than `within` below
    // it, so it is farther still from the first.
    if (kept > 1 && at[0] + kTwoPi - at[kept - 1] <= within) --kept;
    count = kept;
}

// ---------------------------------------------------------------- visibility

bool ExactVisibility::visibleOn(double u, double v) const {
    // The last piece runs past 2π, so its midpoint is brought back into range.
    if (circles) return centreDistance(circle, withinTwoPi((u + v) / 2)) > circle.currentRadius;
    return !pieceIsInside(conic, u, v);
}

double ExactVisibility::distance(double t) const {
    return circles ? std::fabs(centreDistance(circle, t) - circle.currentRadius)
                   : conic.distance(t);
}

// Between breaks the distance from the current centre is monotone, so for
// circles the ends bound it.
double ExactVisibility::largestDistanceUpTo(double u, double v, double enough) const {
    if (circles) return std::max(distance(u), distance(v));
    // A piece of 10.1 degrees gets 41 steps; at least two steps make sure a very short piece is
    // also measured at its middle, not just at its ends.
    const int samples = std::max(2, static_cast<int>(std::ceil((v - u) / kSampleStep)));
    double largest = 0;
    for (int k = 0; k <= samples; ++k) {
        largest = std::max(largest, distance(u + ((v - u) * k) / samples));
        if (largest > enough) break;
    }
    return largest;
}

// Curves of one shape and tilt cross only where a root of the conic is no
// touching point; for other pairs with an ellipse the judgement measures.
bool ExactVisibility::cross() const {
    if (circles) return circle.crosses;
    return !conic.sameShape || conicCrossings > 0;
}

// `x` must arrive freshly constructed, since breaks are appended and conicCrossings is counted up
// from its present value.
void exactVisibility(const Curve& current, const Curve& stored, ExactVisibility& x) {
    x.circles = isTwoCircles(current, stored);
    if (x.circles) {
        x.circle = circlePair(current, stored);
        const CirclePair& p = x.circle;
        const double phi = p.circles.phi;
        if (p.circles.d > 0) {
            // The farthest and nearest points of the stored circle, between which the centre
            // distance is monotone. Concentric circles have neither, and their distance is
            // constant.
            x.breaks.add(withinTwoPi(phi - p.storedTilt));
            x.breaks.add(withinTwoPi(phi - p.storedTilt + kPi));
        }
        if (p.crosses) {
            x.breaks.add(withinTwoPi(phi + p.beta - p.storedTilt));
            x.breaks.add(withinTwoPi(phi - p.beta - p.storedTilt));
        }
        x.breaks.sortAndMerge(0);
        x.perRadian = stored.radius;
        return;
    }
    x.conic = conicPair(current, stored);
    const ConicCrossings roots = findConicCrossings(conicAlong(current, stored));
    for (int k = 0; k < roots.count; ++k) {
        x.breaks.add(roots.at[k]);
        if (!roots.touching[k]) ++x.conicCrossings;
    }
    x.breaks.sortAndMerge(kRootMerge);
    // The larger semi-axis bounds the speed along an ellipse, so lengths derived from it are never
    // too short.
    x.perRadian = std::max(stored.radius, stored.flatness * stored.radius);
}

void findHiddenArcs(const ConicPair& f, const AngleSet& roots, HiddenArcs& hidden) {
    const int n = roots.count;
    if (n == 0) {
        hidden.all = pieceIsInside(f, 0, kTwoPi);
        return;
    }
    bool inside[kMaxCutPoints];
    auto startOf = [&](int k) { return roots.at[k]; };
    auto endOf = [&](int k) { return k + 1 < n ? roots.at[k + 1] : roots.at[0] + kTwoPi; };
    int insideCount = 0;
    for (int k = 0; k < n; ++k) {
        inside[k] = pieceIsInside(f, startOf(k), endOf(k));
        if (inside[k]) ++insideCount;
    }
    // Also covers a single root that lies inside on both sides, such as a touching point.
    if (insideCount == n) {
        hidden.all = true;
        return;
    }
    if (insideCount == 0) return;
    for (int k = 0; k < n; ++k) {
        if (!inside[k] || inside[(k + n - 1) % n]) continue;  // not the start of a run
        double end = endOf(k);
        for (int j = (k + 1) % n; inside[j]; j = (j + 1) % n) {
            // With roots 1, 2, 4, 5 and only the pieces from 5 and from 1 inside, the run starts
            // at 5, wraps to j = 0 and ends at 2 + 2π, a length of 3.28. The loop stops because at
            // least one piece is outside.
            end = endOf(j) + (j < k ? kTwoPi : 0);
        }
        DISCVEIL_INVARIANT(hidden.count < kMaxRoots);  // a run of pieces starts at a root
        if (hidden.count < kMaxRoots) hidden.arcs[hidden.count++] = {startOf(k), end - startOf(k)};
    }
    // At most four arcs: in order of their starts.
    for (int i = 1; i < hidden.count; ++i) {
        for (int j = i; j > 0 && hidden.arcs[j].start < hidden.arcs[j - 1].start; --j) {
            std::swap(hidden.arcs[j], hidden.arcs[j - 1]);
        }
    }
}

}  // namespace discveil
