// A circle, an ellipse or an arc, as a "ci" record describes it.
//
// The point at parameter angle t (degrees) is the centre plus the tilt's
// rotation of (radius * cos t, flatness * radius * sin t). The arc runs
// upwards from start to end; equal angles make a closed curve. The same type
// serves the record filter's current curve, the arc table's entries, the
// intersection search and the preview.
#pragma once

namespace discveil {

// The shape comes first, so that {x, y, radius, flatness, tilt} is the
// whole curve (start and end 0).
struct Curve {
    double x = 0;  // centre
    double y = 0;
    double radius = 0;    // semi-axis along the curve's own x axis
    double flatness = 0;  // semi-axis along its own y axis / radius; 1 for a circle
    double tilt = 0;      // degrees from the drawing's x axis to the curve's own
    double start = 0;     // parameter angles, degrees
    double end = 0;
    // The attributes in force when the curve's record was read, as the
    // record filter numbers them (Attributes::ofCurves); pieces cut from the
    // curve carry the same number. No part of the geometry.
    int attributeSet = 0;
};

}  // namespace discveil
