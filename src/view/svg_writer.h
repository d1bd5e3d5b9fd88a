// Turns drawable records into a standalone SVG page.
//
// The drawing's y axis points up, the page's down: a drawing point (x, y)
// lands on the page at (offsetX + scale x, offsetY - scale y). The drawing
// is fitted into the page less a margin on every side, keeping its
// proportions, and centred.
//
// Curves are written as SVG elliptical arc commands: rx and ry are the
// curve's semi-axes times the scale, the x-axis rotation is minus the tilt
// (the page's y axis is flipped), every piece spans at most 90 degrees so
// the large-arc flag is 0, and the sweep flag is 0, because a parameter
// angle that grows turns counterclockwise on the page as in the drawing.
#pragma once

#include <string>
#include <vector>

#include "view_geometry.h"
#include "view_records.h"

namespace discveil::view {

struct PageOptions {
    double width = 800;
    double height = 600;
    double margin = 24;
};

struct PageFit {
    double scale = 1;
    double offsetX = 0;
    double offsetY = 0;
    Point map(Point p) const { return Point{offsetX + scale * p.x, offsetY - scale * p.y}; }
};

// Fits `box` into the page. A box without width or height is fitted by the
// other side; a single point is drawn at scale 1 in the middle of the page.
// False when the page leaves no room inside its margins or the box is too
// large to be scaled into it.
bool fitPage(const Box& box, const PageOptions& page, PageFit& fit);

struct Drawing {
    std::vector<Shape> input;   // the exchange file as it was
    std::vector<Shape> result;  // discveil's result, when there is one
    bool hasResult = false;
    std::string title;  // shown as the SVG's title
};

// Colours and styles of the two layers.
inline constexpr const char* kSolidColour = "#0a3d91";
inline constexpr const char* kUnderColour = "#8c8c8c";

// Renders the drawing. Without a result the input is drawn solid. With a
// result the input is drawn faint and dashed and the result solid above
// it, so whatever the result no longer holds shows dashed only; a legend
// in the bottom margin says which is which.
// False with a message in `error` when there is nothing to draw or it
// cannot be fitted onto the page.
bool renderSvg(const Drawing& drawing, const PageOptions& page, std::string& svg,
               std::string& error);

// The SVG path data of one shape on a fitted page. `ok`, if given, is set
// to false when a number of the path is not finite or beyond
// kLargestPageNumber.
std::string pathData(const Shape& shape, const PageFit& fit, bool* ok = nullptr);

// The largest magnitude a number on the page may have.
inline constexpr double kLargestPageNumber = 1e12;

// Formats a page number: at most 4 decimals, no trailing zeros, no "-0".
// A number that is not finite or beyond kLargestPageNumber gives "0" and
// sets `ok` to false.
std::string formatNumber(double v, bool* ok = nullptr);

}  // namespace discveil::view
