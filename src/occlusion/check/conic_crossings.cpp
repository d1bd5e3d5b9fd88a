#include "occlusion/check/conic_crossings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "occlusion/angles.h"
#include "text/invariant.h"

namespace discveil {
namespace {

constexpr double kTwoPi = 2 * kPi;

// A complex number with the plain formulas: no checks for infinities, and
// no library call per division (the values here are of moderate size).
struct Complex {
    double re = 0;
    double im = 0;

    Complex() = default;
    Complex(double r, double i = 0) : re(r), im(i) {}
    Complex operator+(Complex o) const { return {re + o.re, im + o.im}; }
    Complex operator-(Complex o) const { return {re - o.re, im - o.im}; }
    Complex operator*(Complex o) const { return {re * o.re - im * o.im, re * o.im + im * o.re}; }
    Complex operator/(Complex o) const {
        const double n = o.re * o.re + o.im * o.im;
        return {(re * o.re + im * o.im) / n, (im * o.re - re * o.im) / n};
    }
    double norm() const { return re * re + im * im; }
    Complex conj() const { return {re, -im}; }
};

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
        Complex v = a[degree] * Complex(degree);
        for (int i = degree - 1; i >= 1; --i) v = v * z + a[i] * Complex(i);
        return v;
    }
};

// Starting points for the roots, on circles whose radii the upper convex
// hull of the points (i, log |a[i]|) gives (the Newton polygon): roots of
// very different sizes each start near their own size.
void startingPoints(const Polynomial& p, Complex* z) {
    int hull[5];
    double logSize[5];
    int size = 0;
    for (int i = 0; i <= p.degree; ++i) {
        if (p.a[i].norm() == 0) continue;
        logSize[i] = std::log(p.a[i].norm()) / 2;
        while (size >= 2) {
            const int h0 = hull[size - 2];
            const int h1 = hull[size - 1];
            // Drop h1 where it lies on or below the line from h0 to i.
            if ((logSize[h1] - logSize[h0]) * (i - h0) <= (logSize[i] - logSize[h0]) * (h1 - h0)) {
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
        const double radius = std::exp((logSize[from] - logSize[to]) / (to - from));
        for (int j = 0; j < to - from; ++j) {
            // Spread the points, and keep them off the real axis, where
            // conjugate roots would hold them.
            const double angle = (2 * kPi * j) / (to - from) + 0.4 + 1.3 * e;
            z[k++] = Complex(radius * std::cos(angle), radius * std::sin(angle));
        }
    }
}

// Aberth–Ehrlich iteration: all roots at once, each Newton step corrected by
// the repulsion of the others. Returns the number of roots found (the
// degree, once leading zero coefficients are dropped).
int polynomialRoots(Polynomial p, Complex* roots) {
    while (p.degree > 0 && p.a[p.degree].norm() == 0) --p.degree;
    // Roots at 0 have no direction: take them out.
    int shift = 0;
    while (shift < p.degree && p.a[shift].norm() == 0) ++shift;
    if (shift > 0) {
        for (int i = 0; i + shift <= p.degree; ++i) p.a[i] = p.a[i + shift];
        p.degree -= shift;
    }
    const int n = p.degree;
    if (n == 0) return 0;
    startingPoints(p, roots);
    constexpr int kMaxSteps = 100;
    constexpr double kSettled = (4 * DBL_EPSILON) * (4 * DBL_EPSILON);
    for (int step = 0; step < kMaxSteps; ++step) {
        double largest = 0;
        for (int k = 0; k < n; ++k) {
            const Complex value = p.value(roots[k]);
            if (value.norm() == 0) continue;
            const Complex ratio = value / p.slope(roots[k]);
            Complex repulsion;
            for (int j = 0; j < n; ++j) {
                if (j != k) repulsion = repulsion + Complex(1) / (roots[k] - roots[j]);
            }
            const Complex correction = ratio / (Complex(1) - ratio * repulsion);
            if (!(std::isfinite(correction.re) && std::isfinite(correction.im))) continue;
            roots[k] = roots[k] - correction;
            const double size = roots[k].norm();
            if (size > 0) largest = std::max(largest, correction.norm() / size);
        }
        if (largest <= kSettled) break;
    }
    return n;
}

// The quartic z²·g(t) for g = g0 + g1·cos t + g2·sin t + g3·cos 2t + g4·sin 2t.
Polynomial quarticOf(const long double g[5]) {
    const Complex c1(static_cast<double>(g[1] / 2), static_cast<double>(-g[2] / 2));
    const Complex c2(static_cast<double>(g[3] / 2), static_cast<double>(-g[4] / 2));
    Polynomial p;
    p.degree = 4;
    p.a[0] = c2.conj();
    p.a[1] = c1.conj();
    p.a[2] = Complex(static_cast<double>(g[0]));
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
int sideOf(const ConicAlong::Sample& at) {
    if (std::fabs(at.value) <= at.rounding) return 0;
    return at.value < 0 ? -1 : 1;
}

// The root in (lo, hi), where F has the value `valueLo` at lo and one of
// the other side at hi: Newton steps, halving instead where a step leaves
// the bracket. Between two extrema F runs much like half a wave of a
// cosine, which gives the first guess.
double rootBetween(const ConicAlong& f, double lo, double hi, double valueLo, double valueHi) {
    const int loSide = valueLo < 0 ? -1 : 1;
    const double middle = (valueLo + valueHi) / 2;
    const double amplitude = (valueLo - valueHi) / 2;
    double t =
        lo + ((hi - lo) / kPi) * std::acos(std::max(-1.0, std::min(1.0, -middle / amplitude)));
    if (!(t > lo && t < hi)) t = lo + (hi - lo) / 2;
    for (int step = 0; step < 200; ++step) {
        const ConicAlong::Sample at = f.sample(t);
        // Within rounding of 0: one last step, no further sample, whose
        // sign could only be rounding's.
        if (std::fabs(at.value) <= at.rounding) {
            const double last = t - at.value / at.slope;
            return std::isfinite(last) && std::fabs(last - t) <= std::fabs(hi - lo) ? last : t;
        }
        if ((at.value < 0 ? -1 : 1) == loSide) {
            lo = t;
        } else {
            hi = t;
        }
        double next = t - at.value / at.slope;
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
void rootsOnPiece(const ConicAlong& f, double a, double b, const ConicAlong::Sample& atA,
                  const ConicAlong::Sample& atB, int depth, RootList& roots) {
    if (!(b > a)) return;
    const int sideA = sideOf(atA);
    const int sideB = sideOf(atB);
    const double mid = a + (b - a) / 2;
    if (depth < 8 && mid > a && mid < b) {
        const ConicAlong::Sample atMid = f.sample(mid);
        const int sideMid = sideOf(atMid);
        const bool between =
            (sideA <= sideMid && sideMid <= sideB) || (sideB <= sideMid && sideMid <= sideA);
        if (!between) {
            rootsOnPiece(f, a, mid, atA, atMid, depth + 1, roots);
            rootsOnPiece(f, mid, b, atMid, atB, depth + 1, roots);
            return;
        }
    }
    if (sideA * sideB < 0) roots.add(rootBetween(f, a, b, atA.value, atB.value), false);
}

}  // namespace

double ConicAlong::valueAt(double cosT, double sinT) const {
    double u, v;
    pointAt(cosT, sinT, u, v);
    const double p = u / currentXSemiAxis;
    const double q = v / currentYSemiAxis;
    return p * p + q * q - 1;
}

double ConicAlong::value(double t) const { return valueAt(std::cos(t), std::sin(t)); }

ConicAlong::Sample ConicAlong::sample(double t) const {
    const double c = std::cos(t);
    const double s = std::sin(t);
    double u, v;
    pointAt(c, s, u, v);
    const double p = u / currentXSemiAxis;
    const double q = v / currentYSemiAxis;
    Sample at;
    at.value = p * p + q * q - 1;
    const double du = -pu * s - qu * c;
    const double dv = -pv * s + qv * c;
    at.slope = (2 * u * du) / (currentXSemiAxis * currentXSemiAxis) +
               (2 * v * dv) / (currentYSemiAxis * currentYSemiAxis);
    // Each coordinate carries the rounding of its largest term; squaring
    // doubles it relative to the coordinate, and the sum adds its own.
    const double uTerms = (std::fabs(ou) + std::fabs(pu) + std::fabs(qu)) / currentXSemiAxis;
    const double vTerms = (std::fabs(ov) + std::fabs(pv) + std::fabs(qv)) / currentYSemiAxis;
    at.rounding =
        8 * DBL_EPSILON * (std::fabs(p) * uTerms + std::fabs(q) * vTerms + p * p + q * q + 1);
    return at;
}

void ConicAlong::coefficients(long double k[5]) const {
    // (o + p·cos t + s·sin t)² = o² + (p² + s²)/2 + 2op·cos t + 2os·sin t
    //                            + (p² − s²)/2·cos 2t + ps·sin 2t, per axis.
    const long double a = currentXSemiAxis;
    const long double b = currentYSemiAxis;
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
    const double storedRadius = stored.radius;
    const double storedFlatness = stored.flatness;
    f.ou = turned[0];
    f.ov = turned[1];
    f.pu = storedRadius * c;
    f.qu = storedFlatness * storedRadius * s;
    f.pv = storedRadius * s;
    f.qv = storedFlatness * storedRadius * c;
    f.currentXSemiAxis = current.radius;
    f.currentYSemiAxis = current.flatness * current.radius;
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
        extremum[extrema++] = withinTwoPi(std::atan2(z[i].im, z[i].re));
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
    ConicAlong::Sample at[4];
    for (int i = 0; i < extrema; ++i) {
        at[i] = f.sample(extremum[i]);
        // F is zero at an extremum: the curves touch there.
        if (sideOf(at[i]) == 0) roots.add(extremum[i], true);
    }
    for (int i = 0; i < extrema; ++i) {
        const int next = (i + 1) % extrema;
        const double end = next == 0 ? extremum[0] + kTwoPi : extremum[next];
        rootsOnPiece(f, extremum[i], end, at[i], at[next], 0, roots);
    }
    roots.sort();
    return out;
}

}  // namespace discveil
