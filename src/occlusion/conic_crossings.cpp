#include "occlusion/conic_crossings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <utility>

#include "occlusion/angles.h"
#include "text/invariant.h"

namespace discveil {
namespace {

constexpr double kTwoPi = 2 * kPi;

using Complex = std::complex<long double>;

// ---------------------------------------------------------------- quartic roots

// The polynomial a[0] + a[1]·z + ... + a[degree]·z^degree.
struct Polynomial {
    int degree = 0;
    Complex a[5];

    Complex value(Complex z) const {
        Complex v = a[degree];
        for (int i = degree - 1; i >= 0; --i) v = v * z + a[i];
        return v;
    }
    Complex slope(Complex z) const {
        Complex v = a[degree] * static_cast<long double>(degree);
        for (int i = degree - 1; i >= 1; --i) v = v * z + a[i] * static_cast<long double>(i);
        return v;
    }
};

// Starting points for the roots, on circles whose radii the upper convex
// hull of the points (i, log |a[i]|) gives (the Newton polygon): roots of
// very different sizes each start near their own size.
void startingPoints(const Polynomial& p, Complex* z) {
    int hull[5];
    int size = 0;
    for (int i = 0; i <= p.degree; ++i) {
        if (std::abs(p.a[i]) == 0) continue;
        const long double li = std::log(std::abs(p.a[i]));
        while (size >= 2) {
            const int h0 = hull[size - 2];
            const int h1 = hull[size - 1];
            const long double l0 = std::log(std::abs(p.a[h0]));
            const long double l1 = std::log(std::abs(p.a[h1]));
            // Drop h1 where it lies on or below the line from h0 to i.
            if ((l1 - l0) * (i - h0) <= (li - l0) * (h1 - h0)) {
                --size;
            } else {
                break;
            }
        }
        hull[size++] = i;
    }
    int k = 0;
    for (int e = 0; e + 1 < size; ++e) {
        const int from = hull[e];
        const int to = hull[e + 1];
        const long double radius =
            std::pow(std::abs(p.a[from]) / std::abs(p.a[to]), 1.0L / (to - from));
        for (int j = 0; j < to - from; ++j) {
            // Spread the points, and keep them off the real axis, where
            // conjugate roots would hold them.
            const long double angle =
                (2 * static_cast<long double>(kPi) * j) / (to - from) + 0.4L + 1.3L * e;
            z[k++] = std::polar(radius, angle);
        }
    }
}

// Aberth–Ehrlich iteration: all roots at once, each Newton step corrected by
// the repulsion of the others. Returns the number of roots found (the
// degree, once leading zero coefficients are dropped).
int polynomialRoots(Polynomial p, Complex* roots) {
    while (p.degree > 0 && std::abs(p.a[p.degree]) == 0) --p.degree;
    // Roots at 0 have no direction: take them out.
    int shift = 0;
    while (shift < p.degree && std::abs(p.a[shift]) == 0) ++shift;
    if (shift > 0) {
        for (int i = 0; i + shift <= p.degree; ++i) p.a[i] = p.a[i + shift];
        p.degree -= shift;
    }
    const int n = p.degree;
    if (n == 0) return 0;
    startingPoints(p, roots);
    constexpr int kMaxSteps = 120;
    for (int step = 0; step < kMaxSteps; ++step) {
        long double largest = 0;
        for (int k = 0; k < n; ++k) {
            const Complex value = p.value(roots[k]);
            if (std::abs(value) == 0) continue;
            const Complex ratio = value / p.slope(roots[k]);
            Complex repulsion = 0;
            for (int j = 0; j < n; ++j) {
                if (j != k) repulsion += 1.0L / (roots[k] - roots[j]);
            }
            const Complex correction = ratio / (1.0L - ratio * repulsion);
            if (!(std::isfinite(correction.real()) && std::isfinite(correction.imag()))) continue;
            roots[k] -= correction;
            const long double size = std::abs(roots[k]);
            if (size > 0) largest = std::max(largest, std::abs(correction) / size);
        }
        if (largest <= 4 * LDBL_EPSILON) break;
    }
    return n;
}

// The quartic z²·g(t) for g = g0 + g1·cos t + g2·sin t + g3·cos 2t + g4·sin 2t.
Polynomial quarticOf(const long double g[5]) {
    const Complex c1(g[1] / 2, -g[2] / 2);
    const Complex c2(g[3] / 2, -g[4] / 2);
    Polynomial p;
    p.degree = 4;
    p.a[0] = std::conj(c2);
    p.a[1] = std::conj(c1);
    p.a[2] = g[0];
    p.a[3] = c1;
    p.a[4] = c2;
    return p;
}

// ---------------------------------------------------------------- real roots

double withinTwoPi(double t) {
    double r = std::fmod(t, kTwoPi);
    if (r < 0) r += kTwoPi;
    if (r >= kTwoPi) r = 0;
    return r;
}

// -1, 0 or 1, with values within rounding of 0 counted as 0.
int sideOf(const ConicAlong& f, double t, double value) {
    if (std::fabs(value) <= f.rounding(t)) return 0;
    return value < 0 ? -1 : 1;
}

// The root in (lo, hi), where F has the side `loSide` at lo and the other
// at hi: Newton steps, halving instead where a step leaves the bracket.
double rootBetween(const ConicAlong& f, double lo, double hi, int loSide) {
    double t = lo + (hi - lo) / 2;
    for (int step = 0; step < 200; ++step) {
        const double value = f.value(t);
        if (value == 0) return t;
        if ((value < 0 ? -1 : 1) == loSide) {
            lo = t;
        } else {
            hi = t;
        }
        double next = t - value / f.slope(t);
        if (!(next > lo && next < hi)) next = lo + (hi - lo) / 2;
        if (next == t || next == lo || next == hi) return t;
        if (std::fabs(next - t) <= 2 * DBL_EPSILON * std::fabs(t)) return next;
        t = next;
    }
    return t;
}

struct RootList {
    ConicCrossings& out;

    void add(double t, bool touching) {
        DISCVEIL_INVARIANT(out.count < kMaxConicRoots);
        if (out.count >= kMaxConicRoots) return;
        out.at[out.count] = withinTwoPi(t);
        out.touching[out.count] = touching;
        ++out.count;
    }
    void sort() {
        for (int i = 1; i < out.count; ++i) {
            for (int j = i; j > 0 && out.at[j - 1] > out.at[j]; --j) {
                std::swap(out.at[j - 1], out.at[j]);
                std::swap(out.touching[j - 1], out.touching[j]);
            }
        }
        // Two touching roots or a crossing found at one angle from both
        // sides of an extremum are one root.
        int kept = 0;
        for (int i = 0; i < out.count; ++i) {
            if (kept > 0 && out.at[i] == out.at[kept - 1]) continue;
            out.at[kept] = out.at[i];
            out.touching[kept] = out.touching[i];
            ++kept;
        }
        out.count = kept;
    }
};

// The piece [a, b] between two extrema, F monotone on it: its sign change,
// if any. A midpoint off the line of a monotone piece means an extremum was
// missed; the piece is then split there.
void rootsOnPiece(const ConicAlong& f, double a, double b, int sideA, int sideB, int depth,
                  RootList& roots) {
    if (!(b > a)) return;
    const double mid = a + (b - a) / 2;
    if (depth < 8 && mid > a && mid < b) {
        const double valueMid = f.value(mid);
        const int sideMid = sideOf(f, mid, valueMid);
        const bool between =
            (sideA <= sideMid && sideMid <= sideB) || (sideB <= sideMid && sideMid <= sideA);
        if (!between) {
            rootsOnPiece(f, a, mid, sideA, sideMid, depth + 1, roots);
            rootsOnPiece(f, mid, b, sideMid, sideB, depth + 1, roots);
            return;
        }
    }
    if (sideA * sideB < 0) roots.add(rootBetween(f, a, b, sideA), false);
}

}  // namespace

double ConicAlong::valueAt(double cosT, double sinT) const {
    double u, v;
    pointAt(cosT, sinT, u, v);
    const double p = u / CR;
    const double q = v / HPCR;
    return p * p + q * q - 1;
}

double ConicAlong::value(double t) const { return valueAt(std::cos(t), std::sin(t)); }

double ConicAlong::slope(double t) const {
    const double c = std::cos(t);
    const double s = std::sin(t);
    double u, v;
    pointAt(c, s, u, v);
    const double du = -pu * s - qu * c;
    const double dv = -pv * s + qv * c;
    return (2 * u * du) / (CR * CR) + (2 * v * dv) / (HPCR * HPCR);
}

double ConicAlong::rounding(double t) const {
    const double c = std::cos(t);
    const double s = std::sin(t);
    double u, v;
    pointAt(c, s, u, v);
    const double p = std::fabs(u / CR);
    const double q = std::fabs(v / HPCR);
    // Each coordinate carries the rounding of its largest term; squaring
    // doubles it relative to the coordinate, and the sum adds its own.
    const double uTerms = (std::fabs(ou) + std::fabs(pu) + std::fabs(qu)) / CR;
    const double vTerms = (std::fabs(ov) + std::fabs(pv) + std::fabs(qv)) / HPCR;
    return 8 * DBL_EPSILON * (p * uTerms + q * vTerms + p * p + q * q + 1);
}

void ConicAlong::coefficients(long double k[5]) const {
    // (o + p·cos t + s·sin t)² = o² + (p² + s²)/2 + 2op·cos t + 2os·sin t
    //                            + (p² − s²)/2·cos 2t + ps·sin 2t, per axis.
    const long double a = CR;
    const long double b = HPCR;
    const long double Ou = ou / a, Pu = pu / a, Su = -qu / a;
    const long double Ov = ov / b, Pv = pv / b, Sv = qv / b;
    k[0] = Ou * Ou + Ov * Ov + (Pu * Pu + Su * Su + Pv * Pv + Sv * Sv) / 2 - 1;
    k[1] = 2 * (Ou * Pu + Ov * Pv);
    k[2] = 2 * (Ou * Su + Ov * Sv);
    k[3] = (Pu * Pu - Su * Su + Pv * Pv - Sv * Sv) / 2;
    k[4] = Pu * Su + Pv * Sv;
}

ConicAlong conicAlong(const Curve& current, const Curve& stored) {
    ConicAlong f;
    const double theta1 = degreesToRadians(current.tilt);
    const double theta2 = degreesToRadians(stored.tilt);
    const double offset[2] = {stored.x - current.x, stored.y - current.y};
    double turned[2];
    rotate(offset, -theta1, turned);
    const double c = std::cos(theta2 - theta1);
    const double s = std::sin(theta2 - theta1);
    const double Dr0 = stored.radius;
    const double Dhen0 = stored.flatness;
    f.ou = turned[0];
    f.ov = turned[1];
    f.pu = Dr0 * c;
    f.qu = Dhen0 * Dr0 * s;
    f.pv = Dr0 * s;
    f.qv = Dhen0 * Dr0 * c;
    f.CR = current.radius;
    f.HPCR = current.flatness * current.radius;
    return f;
}

ConicCrossings findConicCrossings(const ConicAlong& f) {
    ConicCrossings out;
    long double k[5];
    f.coefficients(k);
    // Concentric curves of one shape: the terms in t vanish up to rounding.
    long double variation = 0;
    for (int i = 1; i < 5; ++i) variation = std::max(variation, std::fabs(k[i]));
    if (!(variation > 16 * DBL_EPSILON * (1 + std::fabs(k[0])))) {
        out.constant = true;
        return out;
    }

    // The extrema: F' = k2·cos t − k1·sin t + 2k4·cos 2t − 2k3·sin 2t.
    const long double slope[5] = {0, k[2], -k[1], 2 * k[4], -2 * k[3]};
    Complex z[4];
    const int found = polynomialRoots(quarticOf(slope), z);
    double extremum[4];
    int extrema = 0;
    for (int i = 0; i < found; ++i) {
        extremum[extrema++] = withinTwoPi(static_cast<double>(std::arg(z[i])));
    }
    if (extrema == 0) {
        out.constant = true;
        return out;
    }
    for (int i = 1; i < extrema; ++i) {
        for (int j = i; j > 0 && extremum[j - 1] > extremum[j]; --j) {
            std::swap(extremum[j - 1], extremum[j]);
        }
    }

    RootList roots{out};
    int side[4];
    for (int i = 0; i < extrema; ++i) {
        side[i] = sideOf(f, extremum[i], f.value(extremum[i]));
        // F is zero at an extremum: the curves touch there.
        if (side[i] == 0) roots.add(extremum[i], true);
    }
    for (int i = 0; i < extrema; ++i) {
        const int next = (i + 1) % extrema;
        const double end = next == 0 ? extremum[0] + kTwoPi : extremum[next];
        rootsOnPiece(f, extremum[i], end, side[i], side[next], 0, roots);
    }
    roots.sort();
    return out;
}

}  // namespace discveil
