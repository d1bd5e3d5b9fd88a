#include "occlusion/check/pair_geometry.h"

#include <algorithm>
#include <cmath>

namespace discveil {
namespace {

// Conic roots: the sign scan is refined by halving; a pair of roots inside
// one step shows as a dip of |F| that a golden-section search follows down.
constexpr int kGoldenSteps = 200;
constexpr double kGoldenBracket = 1e-15;
constexpr double kGoldenRatio = 0.6180339887498949;  // (sqrt(5) - 1) / 2
// Roots closer than this are one root.
constexpr double kRootMerge = 1e-13;
// A wrong piece of a conic pair is sampled at least every quarter degree.
constexpr double kSampleStep = (0.25 * kPi) / 180;

// The grid's parameter angles and their cosines and sines, formed once.
struct RootGrid {
    double t[kRootGrid + 1];
    double cosT[kRootGrid + 1];
    double sinT[kRootGrid + 1];
    RootGrid() {
        for (int i = 0; i <= kRootGrid; ++i) {
            t[i] = (kTwoPi * i) / kRootGrid;
            cosT[i] = std::cos(t[i]);
            sinT[i] = std::sin(t[i]);
        }
    }
};

const RootGrid& rootGrid() {
    static const RootGrid grid;
    return grid;
}

bool isInside(double F) { return F < 0; }

// Halves [lo, hi], whose ends lie on different sides of the current curve,
// until the midpoint equals an end; the lower end is the root.
double halveToRoot(const ConicPair& f, double lo, double hi) {
    const bool loInside = isInside(f.value(lo));
    for (;;) {
        const double mid = (lo + hi) / 2;
        if (mid == lo || mid == hi) return lo;
        if (isInside(f.value(mid)) == loInside) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
}

// Golden-section search on [a, b] for the extremum of F towards 0: the
// minimum where F is not negative around it, the maximum where it is.
double extremumTowardsZero(const ConicPair& f, double a, double b, bool inside) {
    auto height = [&](double t) { return inside ? -f.value(t) : f.value(t); };
    double x1 = b - kGoldenRatio * (b - a);
    double x2 = a + kGoldenRatio * (b - a);
    double h1 = height(x1);
    double h2 = height(x2);
    for (int step = 0; step < kGoldenSteps && b - a > kGoldenBracket * (1 + std::fabs(a)); ++step) {
        if (h1 < h2) {
            b = x2;
            x2 = x1;
            h2 = h1;
            x1 = b - kGoldenRatio * (b - a);
            h1 = height(x1);
        } else {
            a = x1;
            x1 = x2;
            h1 = h2;
            x2 = a + kGoldenRatio * (b - a);
            h2 = height(x2);
        }
    }
    return h1 < h2 ? x1 : x2;
}

void findConicRoots(const ConicPair& f, AngleSet& roots) {
    const RootGrid& grid = rootGrid();
    double F[kRootGrid + 1];
    for (int i = 0; i < kRootGrid; ++i) F[i] = f.valueAt(grid.cosT[i], grid.sinT[i]);
    F[kRootGrid] = F[0];  // the grid closes on itself
    for (int i = 0; i < kRootGrid; ++i) {
        if (isInside(F[i]) != isInside(F[i + 1]))
            roots.add(halveToRoot(f, grid.t[i], grid.t[i + 1]));
    }
    // Two roots inside one step: F keeps its side at three grid points but
    // dips towards 0 at the middle one.
    for (int i = 0; i < kRootGrid; ++i) {
        const double before = F[i == 0 ? kRootGrid - 1 : i - 1];
        const double after = F[i + 1];
        const bool inside = isInside(F[i]);
        if (isInside(before) != inside || isInside(after) != inside) continue;
        if (std::fabs(F[i]) > std::fabs(before) || std::fabs(F[i]) > std::fabs(after)) continue;
        const double lo = (kTwoPi * (i - 1)) / kRootGrid;
        const double hi = grid.t[i + 1];
        const double dip = extremumTowardsZero(f, lo, hi, inside);
        if (isInside(f.value(dip)) == inside) continue;
        roots.add(halveToRoot(f, lo, dip));
        roots.add(halveToRoot(f, dip, hi));
    }
    for (int k = 0; k < roots.count; ++k) roots.at[k] = withinTwoPi(roots.at[k]);
    roots.sortAndMerge(kRootMerge);
}

// Same flatness and tilt: dividing y by the flatness turns both curves into
// circles, whose crossings have a closed form.
void findSameShapeRoots(const ConicPair& f, AngleSet& roots) {
    const TwoCircles circles =
        twoCircles(f.ox, f.oy / f.currentFlatness, f.currentRadius, f.storedRadius);
    if (!(circles.h2 > 0)) return;
    const double half = circles.atSecond();
    roots.add(withinTwoPi(circles.phi - half));
    roots.add(withinTwoPi(circles.phi + half));
    roots.sortAndMerge(kRootMerge);
}

}  // namespace

double withinTwoPi(double t) {
    double r = std::fmod(t, kTwoPi);
    if (r < 0) r += kTwoPi;
    if (r >= kTwoPi) r = 0;
    return r;
}

bool isTwoCircles(const Curve& current, const Curve& stored) {
    return current.flatness == 1 && stored.flatness == 1;
}

// ---------------------------------------------------------------- two circles

TwoCircles twoCircles(double dx, double dy, double firstRadius, double secondRadius) {
    TwoCircles c;
    c.d = std::sqrt(dx * dx + dy * dy);
    c.phi = std::atan2(dy, dx);
    c.a = (c.d * c.d + firstRadius * firstRadius - secondRadius * secondRadius) / (2 * c.d);
    c.h2 = firstRadius * firstRadius - c.a * c.a;
    return c;
}

double TwoCircles::atFirst() const { return std::atan2(std::sqrt(h2), a); }
double TwoCircles::atSecond() const { return std::atan2(std::sqrt(h2), a - d); }

CirclePair circlePair(const Curve& current, const Curve& stored) {
    CirclePair p;
    p.circles =
        twoCircles(stored.x - current.x, stored.y - current.y, current.radius, stored.radius);
    p.storedTilt = degreesToRadians(stored.tilt);
    p.currentRadius = current.radius;
    p.storedRadius = stored.radius;
    p.crosses = p.circles.d > 0 && p.circles.h2 > 0 && std::isfinite(p.circles.h2);
    if (p.crosses) p.beta = p.circles.atSecond();
    return p;
}

double centreDistance(const CirclePair& p, double t) {
    const double d = p.circles.d;
    const double r = p.storedRadius;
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
    if (kept > 1 && at[0] + kTwoPi - at[kept - 1] <= within) --kept;
    count = kept;
}

// ---------------------------------------------------------------- visibility

bool ExactVisibility::visibleOn(double u, double v) const {
    if (circles) return centreDistance(circle, withinTwoPi((u + v) / 2)) > circle.currentRadius;
    return !pieceIsInside(conic, u, v);
}

double ExactVisibility::distance(double t) const {
    return circles ? std::fabs(centreDistance(circle, t) - circle.currentRadius)
                   : conic.distance(t);
}

// Between breaks the distance from the current centre is monotone, so for
// circles the ends bound it.
double ExactVisibility::largestDistance(double u, double v) const {
    if (circles) return std::max(distance(u), distance(v));
    const int samples = std::max(2, static_cast<int>(std::ceil((v - u) / kSampleStep)));
    double largest = 0;
    for (int k = 0; k <= samples; ++k) {
        largest = std::max(largest, distance(u + ((v - u) * k) / samples));
    }
    return largest;
}

bool ExactVisibility::cross() const {
    if (circles) return circle.crosses;
    return !conic.sameShape || breaks.count > 0;
}

void exactVisibility(const Curve& current, const Curve& stored, ExactVisibility& x) {
    x.circles = isTwoCircles(current, stored);
    if (x.circles) {
        x.circle = circlePair(current, stored);
        const CirclePair& p = x.circle;
        const double phi = p.circles.phi;
        if (p.circles.d > 0) {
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
    if (x.conic.sameShape) {
        findSameShapeRoots(x.conic, x.breaks);
    } else {
        findConicRoots(x.conic, x.breaks);
    }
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
    if (insideCount == n) {
        hidden.all = true;
        return;
    }
    if (insideCount == 0) return;
    for (int k = 0; k < n; ++k) {
        if (!inside[k] || inside[(k + n - 1) % n]) continue;  // not the start of a run
        double end = endOf(k);
        for (int j = (k + 1) % n; inside[j]; j = (j + 1) % n) {
            end = endOf(j) + (j < k ? kTwoPi : 0);
        }
        hidden.arcs[hidden.count++] = {startOf(k), end - startOf(k)};
    }
    std::sort(hidden.arcs, hidden.arcs + hidden.count,
              [](const HiddenArc& l, const HiddenArc& r) { return l.start < r.start; });
}

}  // namespace discveil
