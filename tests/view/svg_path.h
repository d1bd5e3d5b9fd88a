// Reading SVG path data for the tests, and the conversion of an SVG
// elliptical arc from its end points and flags to its centre and angles,
// done the way SVG renderers do it (the endpoint-to-centre conversion of
// the SVG implementation notes), so that a test sees the curve a browser
// would draw.
#pragma once

#include <string>
#include <vector>

namespace viewtest {

struct PathCommand {
    char op = 0;
    std::vector<double> args;
};

// Splits path data into commands and their numbers. False with a message
// for anything that is not a command letter or a number.
bool parsePathData(const std::string& d, std::vector<PathCommand>& out, std::string& error);

struct ArcCentre {
    double cx = 0, cy = 0;  // centre on the page
    double rx = 0, ry = 0;  // radii after the renderer's out-of-range correction
    double theta1 = 0;      // parameter angle of the start point, radians
    double dtheta = 0;      // signed sweep, radians (negative: decreasing angle)
};

// The arc from (x1, y1) to (x2, y2) with radii rx, ry, x-axis rotation phi
// (degrees) and the two flags. rx and ry must not be 0.
ArcCentre arcCentre(double x1, double y1, double rx, double ry, double phiDeg, bool largeArc,
                    bool sweep, double x2, double y2);

}  // namespace viewtest
