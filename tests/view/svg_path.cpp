/*
 * Turns path text into commands with their numbers, and one elliptical arc into its centre, start
 * angle and signed sweep. The two steps share no state: a caller parses first, then passes each
 * arc's numbers on together with the point where the previous command ended. Angles go in as
 * degrees and come out as radians.
 */
#include "svg_path.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace viewtest {

bool parsePathData(const std::string& d, std::vector<PathCommand>& out, std::string& error) {
    out.clear();
    const char* p = d.c_str();
    while (*p != '\0') {
        if (*p == ' ' || *p == ',' || *p == '\n' || *p == '\t') {
            ++p;
        } else if (std::isalpha(static_cast<unsigned char>(*p))) {
            out.push_back(PathCommand{*p, {}});
            ++p;
        } else {
            // strtod takes the longest number it can, so "10-5" yields 10 and -5, and the e of an
            // exponent is not mistaken for a command. A number before the first command is an
            // error.
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            if (end == p || out.empty() || !std::isfinite(v)) {
                error = std::string("bad path data near '") + p + "'";
                return false;
            }
            out.back().args.push_back(v);
            p = end;
        }
    }
    return true;
}

namespace {
// Signed angle from u to v in [-pi, pi]. The clamp keeps rounding from pushing the cosine outside
// the domain of acos.
double vectorAngle(double ux, double uy, double vx, double vy) {
    const double dot = ux * vx + uy * vy;
    const double len = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
    double a = std::acos(std::clamp(dot / len, -1.0, 1.0));
    if (ux * vy - uy * vx < 0) a = -a;
    return a;
}
}  // namespace

ArcCentre arcCentre(double x1, double y1, double rx, double ry, double phiDeg, bool largeArc,
                    bool sweep, double x2, double y2) {
    const double pi = std::acos(-1.0);
    const double phi = phiDeg * pi / 180.0;
    const double cp = std::cos(phi), sp = std::sin(phi);
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
    const double x1p = cp * dx + sp * dy;
    const double y1p = -sp * dx + cp * dy;
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // The radii are too small to span the end points, so both grow by the same factor until they
    // just do.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    // This is zero when the end points coincide, so a closed curve has to come as more than one
    // arc.
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    double coef = std::sqrt(std::max(0.0, num / den));
    // Two centres fit, and the flags pick one. From (1, 0) to (0, 1) with radius 1, differing
    // flags give (0, 0) and equal flags give (1, 1).
    if (largeArc == sweep) coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    ArcCentre a;
    a.rx = rx;
    a.ry = ry;
    a.cx = cp * cxp - sp * cyp + (x1 + x2) / 2;
    a.cy = sp * cxp + cp * cyp + (y1 + y2) / 2;
    const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    a.theta1 = vectorAngle(1, 0, ux, uy);
    double dt = std::fmod(vectorAngle(ux, uy, vx, vy), 2 * pi);
    // The angle's sign may contradict the sweep flag, and one full turn puts it right.
    if (!sweep && dt > 0) dt -= 2 * pi;
    if (sweep && dt < 0) dt += 2 * pi;
    a.dtheta = dt;
    return a;
}

}  // namespace viewtest
