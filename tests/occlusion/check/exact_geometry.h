// Exact geometry of a crossed pair for the check's tests: the curves' own
// equations evaluated in long double, the law of cosines for two circles
// and the current curve's conic equation at points of the stored curve for
// ellipses.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "occlusion/arc_table.h"
#include "occlusion/check/judgement.h"

namespace discveil::exact {

using Real = long double;
inline constexpr Real kPiL = 3.141592653589793238462643383279502884L;

inline Real degToRad(Real degrees) { return degrees * kPiL / 180; }
inline Real radToDeg(Real radians) { return radians * 180 / kPiL; }

// Degrees brought into [0, 360).
inline Real aroundOnce(Real degrees) {
    Real r = std::fmod(degrees, 360.0L);
    return r < 0 ? r + 360 : r;
}

// The current curve's conic at the stored curve's point at t degrees:
// negative inside the current curve.
inline Real conicAt(const Curve& current, const Curve& stored, Real t) {
    const Real tilt = degToRad(stored.tilt);
    const Real lx = stored.radius * std::cos(degToRad(t));
    const Real ly = stored.flatness * stored.radius * std::sin(degToRad(t));
    const Real px = stored.x + lx * std::cos(tilt) - ly * std::sin(tilt) - current.x;
    const Real py = stored.y + lx * std::sin(tilt) + ly * std::cos(tilt) - current.y;
    const Real back = -degToRad(current.tilt);
    const Real u = px * std::cos(back) - py * std::sin(back);
    const Real v = px * std::sin(back) + py * std::cos(back);
    const Real a = u / current.radius;
    const Real b = v / (current.flatness * current.radius);
    return a * a + b * b - 1;
}

// The visible arc of stored circle (centre s, radius r) under current circle
// (centre c, radius R), as parameter angles in degrees: from the one
// crossing to the other the long way round the side facing away from c.
struct ArcDeg {
    Real start;
    Real end;
};
inline ArcDeg visibleArcOfCircle(const Curve& current, const Curve& stored) {
    const Real dx = current.x - stored.x;
    const Real dy = current.y - stored.y;
    const Real d = std::sqrt(dx * dx + dy * dy);
    const Real towards = radToDeg(std::atan2(dy, dx)) - stored.tilt;
    const Real half = radToDeg(std::acos(
        (d * d + Real(stored.radius) * stored.radius - Real(current.radius) * current.radius) /
        (2 * d * stored.radius)));
    return {towards + half, towards - half + 360};
}

// What a run's table draws of stored entry 0, in a pass whose current curve
// is entry 1: entry 0 and the pieces from entry 2 on, each as (start, end)
// with the start in [0, 360).
inline std::vector<ArcDeg> drawnOfEntryZero(const ArcTable& t) {
    std::vector<ArcDeg> arcs;
    auto take = [&](int i) {
        if (t.hidden[i] || t.isRemoved(i)) return;
        if (t.isClosed(i)) {
            arcs.push_back({0, 360});
            return;
        }
        const Real start = aroundOnce(t.entry(i).start);
        arcs.push_back({start, start + (Real(t.entry(i).end) - t.entry(i).start)});
    };
    take(0);
    for (int i = 2; i < t.count; ++i) take(i);
    std::sort(arcs.begin(), arcs.end(),
              [](const ArcDeg& a, const ArcDeg& b) { return a.start < b.start; });
    return arcs;
}

inline DrawnSet arcSet(std::initializer_list<ArcDeg> arcs) {
    DrawnSet set;
    for (const ArcDeg& a : arcs) {
        double start = static_cast<double>(a.start);
        double end = static_cast<double>(a.end);
        if (end > 360) {
            start -= 360;
            end -= 360;
        }
        set.add(start, end);
    }
    return set;
}

}  // namespace discveil::exact
