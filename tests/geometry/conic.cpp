#include "conic.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace geomcheck {

namespace {

Real radians(double degrees) { return static_cast<Real>(degrees) * kPi / 180; }

int signOf(Real v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

Real evaluate(const std::vector<Real>& p, Real z) {
    Real v = 0;
    for (std::size_t i = p.size(); i-- > 0;) v = v * z + p[i];
    return v;
}

// The root in (a, b), where the signs at a and b are opposite, to the last bit.
Real bisect(const std::vector<Real>& p, Real a, Real b, int signA) {
    for (int n = 0; n < 400; ++n) {
        const Real m = a + (b - a) / 2;
        if (!(m > a && m < b)) break;
        const int s = signOf(evaluate(p, m));
        if (s == 0) return m;
        if (s == signA) {
            a = m;
        } else {
            b = m;
        }
    }
    return std::fabs(evaluate(p, a)) <= std::fabs(evaluate(p, b)) ? a : b;
}

}  // namespace

std::pair<Real, Real> curvePoint(const Curve& c, Real t) {
    const Real u = c.r * std::cos(t);
    const Real w = static_cast<Real>(c.r) * c.flat * std::sin(t);
    const Real T = radians(c.tilt);
    return {c.x + u * std::cos(T) - w * std::sin(T), c.y + u * std::sin(T) + w * std::cos(T)};
}

Real insideValue(const Curve& c, std::pair<Real, Real> p) {
    const Real T = radians(c.tilt);
    const Real qx = p.first - c.x;
    const Real qy = p.second - c.y;
    const Real u = (qx * std::cos(T) + qy * std::sin(T)) / c.r;
    const Real w = (-qx * std::sin(T) + qy * std::cos(T)) / (static_cast<Real>(c.r) * c.flat);
    return u * u + w * w - 1;
}

std::vector<Real> polynomialRoots(const std::vector<Real>& coefficients, Real lo, Real hi,
                                  std::vector<bool>* touching) {
    std::vector<Real> p = coefficients;
    while (!p.empty() && p.back() == 0) p.pop_back();
    std::vector<Real> roots;
    std::vector<bool> touches;
    if (p.size() <= 1) {
        if (touching) touching->clear();
        return roots;
    }
    if (p.size() == 2) {
        const Real z = -p[0] / p[1];
        if (z > lo && z < hi) {
            roots.push_back(z);
            touches.push_back(false);
        }
        if (touching) *touching = touches;
        return roots;
    }
    // Between consecutive real roots of the derivative the polynomial is
    // monotone: at most one root there, found by bisection.
    std::vector<Real> derivative;
    for (std::size_t i = 1; i < p.size(); ++i) derivative.push_back(p[i] * static_cast<Real>(i));
    std::vector<Real> points{lo};
    for (Real c : polynomialRoots(derivative, lo, hi)) points.push_back(c);
    points.push_back(hi);
    // A critical point at which the value is zero is a root there: a
    // double root (the curves touch) unless the sign changes across it.
    // Where rounding dips the value below zero instead, the bisections on
    // both sides find two crossings a hair apart.
    std::vector<int> signs;
    for (Real z : points) signs.push_back(signOf(evaluate(p, z)));
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (signs[i] == 0 && i > 0 && i + 1 < points.size()) {
            roots.push_back(points[i]);
            touches.push_back(!(signs[i - 1] * signs[i + 1] < 0));
        }
        if (i + 1 < points.size() && signs[i] * signs[i + 1] < 0) {
            roots.push_back(bisect(p, points[i], points[i + 1], signs[i]));
            touches.push_back(false);
        }
    }
    if (touching) *touching = touches;
    return roots;
}

ConicAlong::ConicAlong(const Curve& c, const Curve& cover) {
    const Real S = radians(cover.tilt);
    const Real delta = radians(c.tilt) - S;
    const Real dx = static_cast<Real>(c.x) - cover.x;
    const Real dy = static_cast<Real>(c.y) - cover.y;
    const Real ox = dx * std::cos(S) + dy * std::sin(S);
    const Real oy = -dx * std::sin(S) + dy * std::cos(S);
    const Real a = c.r;
    const Real b = static_cast<Real>(c.r) * c.flat;
    const Real A = cover.r;
    const Real B = static_cast<Real>(cover.r) * cover.flat;
    A_ = A;
    B_ = B;
    ou_ = ox / A;
    pu_ = a * std::cos(delta) / A;
    qu_ = -b * std::sin(delta) / A;
    ow_ = oy / B;
    pw_ = a * std::sin(delta) / B;
    qw_ = b * std::cos(delta) / B;
    // (o + p cos t + q sin t)² = o² + (p² + q²)/2 + 2op cos t + 2oq sin t
    //                            + (p² − q²)/2 cos 2t + pq sin 2t.
    k_[0] = ou_ * ou_ + ow_ * ow_ + (pu_ * pu_ + qu_ * qu_ + pw_ * pw_ + qw_ * qw_) / 2 - 1;
    k_[1] = 2 * (ou_ * pu_ + ow_ * pw_);
    k_[2] = 2 * (ou_ * qu_ + ow_ * qw_);
    k_[3] = (pu_ * pu_ - qu_ * qu_ + pw_ * pw_ - qw_ * qw_) / 2;
    k_[4] = pu_ * qu_ + pw_ * qw_;
}

Real ConicAlong::value(Real t) const {
    const Real c = std::cos(t);
    const Real s = std::sin(t);
    const Real U = ou_ + pu_ * c + qu_ * s;
    const Real W = ow_ + pw_ * c + qw_ * s;
    return U * U + W * W - 1;
}

Real ConicAlong::derivative(Real t) const {
    const Real c = std::cos(t);
    const Real s = std::sin(t);
    const Real U = ou_ + pu_ * c + qu_ * s;
    const Real W = ow_ + pw_ * c + qw_ * s;
    return 2 * U * (qu_ * c - pu_ * s) + 2 * W * (qw_ * c - pw_ * s);
}

Real ConicAlong::fromCoefficients(Real t) const {
    return k_[0] + k_[1] * std::cos(t) + k_[2] * std::sin(t) + k_[3] * std::cos(2 * t) +
           k_[4] * std::sin(2 * t);
}

Real ConicAlong::crossingSine(Real t) const {
    const Real c = std::cos(t);
    const Real s = std::sin(t);
    const Real U = ou_ + pu_ * c + qu_ * s;
    const Real W = ow_ + pw_ * c + qw_ * s;
    // The tangent of c in the cover's axes is (A·U', B·W'); the cover's
    // normal there is (U/A, W/B); F' = 2(U·U' + W·W') is twice their dot.
    const Real dU = qu_ * c - pu_ * s;
    const Real dW = qw_ * c - pw_ * s;
    const Real tangent = std::hypot(A_ * dU, B_ * dW);
    const Real normal = std::hypot(U / A_, W / B_);
    if (!(tangent > 0 && normal > 0)) return 0;
    return std::min<Real>(1, std::fabs(U * dU + W * dW) / (tangent * normal));
}

namespace {

struct Turned {
    Real t0 = 0;   // the turn of the half-angle substitution
    Real far = 0;  // F(t0 + π)
    bool coincident = false;
};

Turned chooseTurn(const ConicAlong& f) {
    Turned best;
    const Real* k = f.coefficients();
    Real size = 0;
    for (int i = 0; i < 5; ++i) size = std::max(size, std::fabs(k[i]));
    if (size <= 1e-15L) {
        best.coincident = true;
        return best;
    }
    for (int j = 0; j < 8; ++j) {
        const Real t0 = kTwoPi * j / 8;
        const Real v = f.value(t0 + kPi);
        if (std::fabs(v) > std::fabs(best.far)) {
            best.far = v;
            best.t0 = t0;
        }
    }
    return best;
}

}  // namespace

ConicRoots conicRoots(const Curve& c, const Curve& cover) {
    ConicRoots result;
    const ConicAlong f(c, cover);
    const Turned turn = chooseTurn(f);
    if (turn.coincident) {
        result.coincident = true;
        return result;
    }
    // Coefficients for the parameter τ = t − t0.
    const Real* k = f.coefficients();
    const Real c1 = std::cos(turn.t0), s1 = std::sin(turn.t0);
    const Real c2 = std::cos(2 * turn.t0), s2 = std::sin(2 * turn.t0);
    const Real K0 = k[0];
    const Real K1 = k[1] * c1 + k[2] * s1;
    const Real K2 = -k[1] * s1 + k[2] * c1;
    const Real K3 = k[3] * c2 + k[4] * s2;
    const Real K4 = -k[3] * s2 + k[4] * c2;
    // With z = tan(τ/2): cos τ = (1 − z²)/(1 + z²), sin τ = 2z/(1 + z²),
    // cos 2τ = (1 − 6z² + z⁴)/(1 + z²)², sin 2τ = 4z(1 − z²)/(1 + z²)².
    const std::vector<Real> q{K0 + K1 + K3, 2 * K2 + 4 * K4, 2 * K0 - 6 * K3, 2 * K2 - 4 * K4,
                              K0 - K1 + K3};
    // Every real root lies within the Cauchy bound.
    Real bound = 0;
    for (int i = 0; i < 4; ++i) bound = std::max(bound, std::fabs(q[i] / q[4]));
    bound += 1;
    std::vector<bool> touching;
    const std::vector<Real> zs = polynomialRoots(q, -bound, bound, &touching);
    for (std::size_t i = 0; i < zs.size(); ++i) {
        Real t = turn.t0 + 2 * std::atan(zs[i]);
        // Newton on F itself, each step kept only while it brings F nearer zero.
        Real v = f.value(t);
        for (int n = 0; n < 16 && v != 0; ++n) {
            const Real d = f.derivative(t);
            if (d == 0) break;
            const Real next = t - v / d;
            const Real w = f.value(next);
            if (!(std::fabs(w) < std::fabs(v)) || std::fabs(next - t) > 1e-3L) break;
            t = next;
            v = w;
        }
        result.roots.push_back({normalizeAngle(t), !touching[i]});
    }
    std::sort(result.roots.begin(), result.roots.end(),
              [](const ConicRoot& a, const ConicRoot& b) { return a.t < b.t; });
    return result;
}

ArcSet conicCovered(const Curve& c, const Curve& cover) {
    const ConicRoots r = conicRoots(c, cover);
    if (r.coincident) return ArcSet::whole();
    const ConicAlong f(c, cover);
    std::vector<Real> crossings;
    for (const ConicRoot& root : r.roots) {
        if (root.crossing) crossings.push_back(root.t);
    }
    if (crossings.empty()) {
        const Turned turn = chooseTurn(f);
        return turn.far < 0 ? ArcSet::whole() : ArcSet::empty();
    }
    ArcSet covered;
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        const Real a = crossings[i];
        const Real b = i + 1 < crossings.size() ? crossings[i + 1] : crossings[0] + kTwoPi;
        // F keeps its sign between two crossings, but is 0 at a touching
        // root, or within rounding of 0 where one is too shallow to be
        // found: judge the piece on the way to the first root of either
        // kind, by the value farthest from 0 at a quarter, half and three
        // quarters of that way.
        Real next = b;
        for (const ConicRoot& root : r.roots) {
            for (Real t : {root.t, root.t + kTwoPi}) {
                if (t > a && t < next) next = t;
            }
        }
        Real value = 0;
        for (Real share : {Real(0.25), Real(0.5), Real(0.75)}) {
            const Real v = f.value(a + (next - a) * share);
            if (std::fabs(v) > std::fabs(value)) value = v;
        }
        if (b > a && value < 0) covered.addArc(a, b);
    }
    return covered;
}

Real crossingSine(const Curve& c, const Curve& cover, Real t) {
    return ConicAlong(c, cover).crossingSine(t);
}

}  // namespace geomcheck
