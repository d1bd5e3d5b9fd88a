#include "view_geometry.h"

#include <algorithm>
#include <cmath>

namespace discveil::view {
namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double deg) { return deg * kPi / 180.0; }
double degrees(double rad) { return rad * 180.0 / kPi; }

// Brings an angle into [0, 360).
double turnOf(double deg) {
    double a = std::fmod(deg, 360.0);
    if (a < 0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    return a;
}

// True when parameter angle t lies on the arc of c.
bool onArc(const DrawCurve& c, double tDeg) {
    if (c.full) return true;
    return turnOf(tDeg - c.start) <= c.sweep;
}

}  // namespace

Point curvePoint(const Curve& c, double tDeg) {
    const double t = radians(tDeg);
    const double u = c.radius * std::cos(t);
    const double v = c.flatness * c.radius * std::sin(t);
    const double a = radians(c.tilt);
    return Point{c.x + u * std::cos(a) - v * std::sin(a), c.y + u * std::sin(a) + v * std::cos(a)};
}

DrawCurve drawCurve(const Curve& c) {
    DrawCurve d;
    const bool closed = isClosedRecord(c);
    d.cx = c.x;
    d.cy = c.y;
    d.rx = std::fabs(c.radius);
    d.ry = std::fabs(c.flatness * c.radius);
    d.tilt = c.tilt;
    double start = closed ? 0.0 : c.start;
    double sweep = 360.0;
    if (!closed) {
        const double diff = c.end - c.start;
        if (!(diff < 360.0)) {
            sweep = 360.0;
        } else if (diff > 0) {
            sweep = diff;
        } else {
            sweep = std::fmod(diff, 360.0) + 360.0;
            if (!(sweep > 0) || sweep > 360.0) sweep = 360.0;
        }
    }
    // A negative radius flips the curve through its centre: the point at t
    // is the point at t + 180 of the curve with the positive radius.
    if (c.radius < 0) start += 180.0;
    d.start = turnOf(start);
    d.sweep = sweep;
    d.full = closed || sweep >= 360.0;
    if (d.full) d.sweep = 360.0;
    return d;
}

Point pointOn(const DrawCurve& c, double tDeg) {
    const double t = radians(tDeg);
    const double u = c.rx * std::cos(t);
    const double v = c.ry * std::sin(t);
    const double a = radians(c.tilt);
    return Point{c.cx + u * std::cos(a) - v * std::sin(a),
                 c.cy + u * std::sin(a) + v * std::cos(a)};
}

std::vector<double> pieceAngles(const DrawCurve& c) {
    const int n = std::max(1, static_cast<int>(std::ceil(c.sweep / 90.0)));
    std::vector<double> t;
    t.reserve(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) t.push_back(c.start + c.sweep * k / n);
    return t;
}

void Box::add(Point p) {
    if (empty) {
        minX = maxX = p.x;
        minY = maxY = p.y;
        empty = false;
        return;
    }
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
}

void Box::add(const Box& b) {
    if (b.empty) return;
    add(Point{b.minX, b.minY});
    add(Point{b.maxX, b.maxY});
}

Box curveBox(const DrawCurve& c) {
    Box box;
    box.add(pointOn(c, c.start));
    box.add(pointOn(c, c.start + c.sweep));
    // x(t) = cx + rx cos t cos a - ry sin t sin a turns where
    // tan t = -(ry/rx) tan a; y(t) = cy + rx cos t sin a + ry sin t cos a
    // where tan t = (ry/rx) cot a. Each has a second turning point 180
    // degrees further on.
    const double a = radians(c.tilt);
    const double tx = degrees(std::atan2(-c.ry * std::sin(a), c.rx * std::cos(a)));
    const double ty = degrees(std::atan2(c.ry * std::cos(a), c.rx * std::sin(a)));
    for (double t : {tx, tx + 180.0, ty, ty + 180.0}) {
        if (onArc(c, t)) box.add(pointOn(c, t));
    }
    return box;
}

Box shapeBox(const Shape& s) {
    Box box;
    if (s.kind == Shape::Kind::Segment) {
        box.add(Point{s.segment.x1, s.segment.y1});
        box.add(Point{s.segment.x2, s.segment.y2});
    } else {
        box = curveBox(drawCurve(s.curve));
    }
    return box;
}

}  // namespace discveil::view
