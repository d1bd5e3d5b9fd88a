// Geometry of the drawable records: points on a curve, the span an arc
// covers, how it is cut into pieces for drawing, and bounding boxes.
#pragma once

#include <vector>

#include "view_records.h"

namespace discveil::view {

struct Point {
    double x = 0, y = 0;
};

// A curve brought into a form that is easy to draw: positive semi-axes, a
// start angle in [0, 360) and a sweep in (0, 360] running upwards from it.
// The point at parameter angle t is (cx, cy) + rot((rx cos t, ry sin t), tilt).
struct DrawCurve {
    double cx = 0, cy = 0;
    double rx = 0, ry = 0;  // semi-axes along the curve's own x and y axes
    double tilt = 0;        // degrees, from the drawing's x axis to the curve's own
    double start = 0;       // degrees, in [0, 360)
    double sweep = 360;     // degrees, in (0, 360]
    bool full = true;       // the whole closed curve
};

// The point of a curve at parameter angle t (degrees), straight from the
// curve's own fields; any sign of the radius.
Point curvePoint(const Curve& c, double tDeg);

// Normalises a curve. A negative radius is the same curve with the
// parameter turned by 180 degrees. A closed curve, or an arc whose end lies
// a full turn or more above its start, is full. Otherwise the arc runs
// upwards from its start to its end: an end below the start is reached
// after passing through 0 (start 300, end 60 is the 120 degrees through 0;
// start -60, end 60 the same arc).
DrawCurve drawCurve(const Curve& c);

Point pointOn(const DrawCurve& c, double tDeg);

// Parameter angles that cut the curve into pieces of at most 90 degrees
// each, from its start to its end: n+1 values for n pieces.
std::vector<double> pieceAngles(const DrawCurve& c);

struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool empty = true;
    void add(Point p);
    void add(const Box& b);
};

// The exact bounding box of a curve's drawn part: its end points and the
// points where it turns in x or in y, where they lie on the arc.
Box curveBox(const DrawCurve& c);

Box shapeBox(const Shape& s);

}  // namespace discveil::view
