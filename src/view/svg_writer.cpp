/*
 * Builds an SVG page in memory from the input shapes and, if there is one, the result drawn over
 * them. renderSvg first gathers one bounding box, fitPage turns it into a scale and offsets, and
 * writeLayer sends each shape through pathData with that same fit. Numbers out of range do not
 * stop the writing: formatNumber clears a flag that travels back up through pathData and
 * writeLayer, and renderSvg then discards the page.
 */
#include "svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/utf16.h"

namespace discveil::view {
namespace {

// The x-axis rotation on the page, brought into (-180, 180].
double pageRotation(double tiltDeg) {
    // fmod keeps the sign of its first operand and stays within 360 either way, so one correction
    // is enough: a tilt of 270 gives -270, then 90, and a tilt of 180 gives -180, then 180.
    double a = std::fmod(-tiltDeg, 360.0);
    if (a > 180.0) a -= 360.0;
    if (a <= -180.0) a += 360.0;
    // Negative zero compares equal to 0 as well, so a tilt of 0 comes out as plain 0.0.
    return a == 0 ? 0.0 : a;
}

// A character XML allows in text, beyond ASCII.
bool xmlCharacter(char32_t code) {
    // The gaps leave out the control codes 0x80 to 0x9F, the surrogates, which the decoder lets
    // through, and 0xFFFE and 0xFFFF.
    return (code >= 0xA0 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
           (code >= 0x10000 && code <= 0x10FFFF);
}

// Keeps printable ASCII, escaped for XML, and whole UTF-8 characters (file
// names arrive in UTF-8 on every platform); every other byte becomes '?' so
// that any file name gives a well-formed document.
std::string xmlText(const std::string& s) {
    std::string out;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const auto c = static_cast<unsigned char>(s[k]);
        if (c >= 0x80) {
            std::size_t length = 1;
            const char32_t code = decodeUtf8At(s, k, length);
            // The length tells a U+FFFD really present in the name, which takes three bytes, from
            // the decoder's replacement for a bad byte, which reports one.
            if (length > 1 && xmlCharacter(code)) {
                out.append(s, k, length);
                // The loop's own increment adds the last step.
                k += length - 1;
            } else {
                out += '?';
            }
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
        }
    }
    return out;
}

// Writes one group with a path for each shape. After a bad number it carries on and returns false,
// so the text is complete in form but must not be used.
bool writeLayer(std::string& svg, const char* id, bool solid, const std::vector<Shape>& shapes,
                const PageFit& fit) {
    bool ok = true;
    svg += "<g id=\"";
    svg += id;
    if (solid) {
        svg += "\" class=\"solid\" fill=\"none\" stroke=\"";
        svg += kSolidColour;
        svg += "\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
    } else {
        svg += "\" class=\"under\" fill=\"none\" stroke=\"";
        svg += kUnderColour;
        svg += "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\">\n";
    }
    for (const Shape& s : shapes) {
        svg += "<path data-line=\"" + std::to_string(s.line) + "\" d=\"" + pathData(s, fit, &ok) +
               "\"/>\n";
    }
    svg += "</g>\n";
    return ok;
}

}  // namespace

std::string formatNumber(double v, bool* ok) {
    // Written as a negated comparison so that NaN, for which each comparison is false, is refused
    // together with infinities and large values.
    if (!(std::fabs(v) <= kLargestPageNumber)) {
        if (ok != nullptr) *ok = false;
        return "0";
    }
    // The limit of 1e12 keeps the text to 19 characters at most: a sign, 13 digits, the point and
    // 4 decimals.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s(buf);
    // Zeros are stripped only behind a decimal point, so 800.0000 becomes 800 and not 8.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -0.00001 prints as -0.0000 and is trimmed to -0 before it gets here.
    if (s == "-0") s = "0";
    return s;
}

bool fitPage(const Box& box, const PageOptions& page, PageFit& fit) {
    const double availW = page.width - 2 * page.margin;
    const double availH = page.height - 2 * page.margin;
    // The negated tests also refuse a page size or margin that is NaN.
    if (box.empty || !(availW > 0) || !(availH > 0)) return false;
    const double w = box.maxX - box.minX;
    const double h = box.maxY - box.minY;
    double scale = 1;
    if (w > 0 && h > 0) {
        // The tighter side decides. On the default page 752 by 552 remain inside the margins, so a
        // box of 100 by 100 gets min(7.52, 5.52) = 5.52.
        scale = std::min(availW / w, availH / h);
    } else if (w > 0) {
        scale = availW / w;
    } else if (h > 0) {
        scale = availH / h;
    }
    // Each bound is halved before the addition, because the sum of two very large coordinates
    // could overflow.
    const double midX = box.minX / 2 + box.maxX / 2;
    const double midY = box.minY / 2 + box.maxY / 2;
    fit.scale = scale;
    fit.offsetX = page.width / 2 - scale * midX;
    // The sign is plus because PageFit::map subtracts scale times y; the middle of the box then
    // lands at half the page height.
    fit.offsetY = page.height / 2 + scale * midY;
    // The fit has already been filled in at this point, so a caller must not use it when the
    // answer is false. An infinite width or height is caught here too.
    return std::isfinite(w) && std::isfinite(h) && scale > 0 && std::isfinite(scale) &&
           std::isfinite(fit.offsetX) && std::isfinite(fit.offsetY);
}

std::string pathData(const Shape& shape, const PageFit& fit, bool* ok) {
    auto num = [ok](double v) { return formatNumber(v, ok); };
    auto pt = [&](Point p) {
        const Point q = fit.map(p);
        return num(q.x) + " " + num(q.y);
    };
    if (shape.kind == Shape::Kind::Segment) {
        const Segment& g = shape.segment;
        return "M " + pt(Point{g.x1, g.y1}) + " L " + pt(Point{g.x2, g.y2});
    }
    // The curve becomes a chain of arcs, each running from the previous piece's end to the next
    // angle. The list of angles must not be empty, since the path starts at its first entry.
    const DrawCurve c = drawCurve(shape.curve);
    const std::vector<double> t = pieceAngles(c);
    // Radii and rotation are the same for each piece, so they are formatted once.
    const std::string radii =
        num(c.rx * fit.scale) + " " + num(c.ry * fit.scale) + " " + num(pageRotation(c.tilt));
    std::string d = "M " + pt(pointOn(c, t.front()));
    for (std::size_t k = 1; k < t.size(); ++k) {
        d += " A " + radii + " 0 0 " + pt(pointOn(c, t[k]));
    }
    if (c.full) d += " Z";
    return d;
}

bool renderSvg(const Drawing& drawing, const PageOptions& page, std::string& svg,
               std::string& error) {
    Box box;
    // Both layers share one box and therefore one fit; fitted separately, a result that lost its
    // outer curves would no longer lie over the input.
    for (const Shape& s : drawing.input) box.add(shapeBox(s));
    for (const Shape& s : drawing.result) box.add(shapeBox(s));
    if (box.empty) {
        error = "nothing to draw: no circle, arc or line segment records";
        return false;
    }
    PageFit fit;
    if (!fitPage(box, page, fit)) {
        error = "the drawing cannot be fitted onto the page (coordinates too large?)";
        return false;
    }
    const std::string w = formatNumber(page.width);
    const std::string h = formatNumber(page.height);
    // Cleared only after both checks, so the two failures above leave the caller's string as it
    // was.
    svg.clear();
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    svg += "<title>" + xmlText(drawing.title) + "</title>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
    bool ok = true;
    if (drawing.hasResult) {
        ok = writeLayer(svg, "input", false, drawing.input, fit) && ok;
        // The call stands before the flag so that it runs whatever the first layer returned, while
        // an earlier failure is still kept.
        ok = writeLayer(svg, "result", true, drawing.result, fit) && ok;
        // Legend in the bottom margin: a sample of each stroke and its meaning.
        const double y = page.height - 9;
        // On a page 600 high the strokes lie at 591 and the text baseline at 595, within the
        // default margin of 24.
        const std::string ys = formatNumber(y);
        const std::string ty = formatNumber(y + 4);
        svg += "<g id=\"legend\" font-family=\"sans-serif\" font-size=\"11\" fill=\"#333333\">\n";
        svg += "<path d=\"M 8 " + ys + " L 32 " + ys + "\" stroke=\"" + kSolidColour +
               "\" stroke-width=\"2\" fill=\"none\"/>\n";
        svg += "<text x=\"36\" y=\"" + ty + "\">result</text>\n";
        svg += "<path d=\"M 90 " + ys + " L 114 " + ys + "\" stroke=\"" + kUnderColour +
               "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\" fill=\"none\"/>\n";
        svg += "<text x=\"118\" y=\"" + ty + "\">input (dashed alone: hidden)</text>\n";
        svg += "</g>\n";
    } else {
        ok = writeLayer(svg, "input", true, drawing.input, fit);
    }
    svg += "</svg>\n";
    // A refused number stands in the text as 0, which would draw a wrong shape, so the whole page
    // is dropped.
    if (!ok) {
        error =
            "the drawing cannot be drawn at the scale that fits it onto the page "
            "(a curve's radius is far larger than the drawing)";
        svg.clear();
    }
    return ok;
}

}  // namespace discveil::view
