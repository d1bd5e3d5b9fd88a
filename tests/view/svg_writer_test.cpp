// The SVG page: well-formed, the expected groups and path elements, and
// arcs that a renderer turns into exactly the record's curve. Each arc
// command is converted back to its centre and angles the way SVG renderers
// do it and compared with the curve formula and the page mapping, both
// evaluated here.
#include "svg_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <ostream>
#include <string>
#include <vector>

#include "svg_path.h"
#include "view_records.h"
#include "xml_check.h"

using discveil::view::Drawing;
using discveil::view::PageOptions;
using viewtest::PathCommand;
using viewtest::XmlElement;

namespace {

const double kPi = std::acos(-1.0);

// A frame of four line segments around [-100, 100] x [-100, 100]: every
// curve of the cases below lies inside it, so the drawing's extent, and
// with it the page mapping, is known here without asking the program.
const char* kFrame =
    " -100 -100 100 -100\n 100 -100 100 100\n 100 100 -100 100\n -100 100 -100 -100\n";

// Scale and the page position of the drawing's origin. The imaginary part is subtracted because y
// grows downwards on the page and upwards in the records.
struct PageMap {
    double s, ox, oy;
    std::complex<double> map(std::complex<double> p) const {
        return {ox + s * p.real(), oy - s * p.imag()};
    }
};

// The drawing's extent fitted into the page less its margins, centred.
PageMap frameMap(const PageOptions& page) {
    // The frame is 200 units wide and high, and the tighter axis sets the scale. A page of 640 x
    // 480 with margin 20 gives min(600 / 200, 440 / 200) = 2.2. As the frame is centred on (0, 0),
    // that point lands at the page's middle, (320, 240).
    const double s =
        std::min((page.width - 2 * page.margin) / 200.0, (page.height - 2 * page.margin) / 200.0);
    return PageMap{s, page.width / 2, page.height / 2};
}

// The curve's numbers in drawing units and degrees: flat is the ratio of the second half axis to
// the first, and tilt turns the whole ellipse about its centre.
struct Rec {
    double cx, cy, r, start, end, flat, tilt;
    bool closed;
};

// tDeg is the ellipse's parameter angle, not the direction seen from the centre. The point is
// built on the untilted axes and then turned by multiplying with a unit complex number. With r 60,
// flat 0.5 and tilt 0, 90 degrees gives the point 30 above the centre.
std::complex<double> curveAt(const Rec& c, double tDeg) {
    const double t = tDeg * kPi / 180.0;
    const std::complex<double> own(c.r * std::cos(t), c.flat * c.r * std::sin(t));
    return std::complex<double>(c.cx, c.cy) + own * std::polar(1.0, c.tilt * kPi / 180.0);
}

// Failures here are only EXPECTs, so the test goes on and the result may be null; callers must
// assert on it before using it. The text that failed to parse is part of the message.
std::unique_ptr<XmlElement> render(const Drawing& d, const PageOptions& page,
                                   std::string* svgOut = nullptr) {
    std::string svg, error;
    EXPECT_TRUE(discveil::view::renderSvg(d, page, svg, error)) << error;
    if (svgOut != nullptr) *svgOut = svg;
    std::string xmlError;
    auto root = viewtest::parseXml(svg, xmlError);
    EXPECT_NE(root, nullptr) << xmlError << "\n" << svg;
    return root;
}

const XmlElement* pathOfLine(const XmlElement& group, int line) {
    for (const XmlElement* p : group.all("path")) {
        if (p->attr("data-line") == std::to_string(line)) return p;
    }
    return nullptr;
}

// fmod leaves a value within one turn either side of zero, so a single correction is enough: 3 pi
// / 2 becomes -pi / 2. Comparing wrapped differences with 0 lets angles that are whole turns apart
// count as equal.
double wrapAngle(double a) {  // into (-pi, pi]
    a = std::fmod(a, 2 * kPi);
    if (a > kPi) a -= 2 * kPi;
    if (a <= -kPi) a += 2 * kPi;
    return a;
}

struct ArcCase {
    const char* name;
    std::string record;  // the "ci" record, without line end
    Rec curve;           // what it stands for
    // An end below the start runs on through 360: 300 to 60 sweeps 120 degrees. Exactly 360 marks
    // a closed curve.
    double sweep;        // degrees drawn, upwards from the start
};

// Each record is written twice, as text for the program and as numbers for the formula here, so a
// misread field shows up as a curve in the wrong place. The two must be changed together.
std::vector<ArcCase> arcCases() {
    return {
        {"Circle", "ci 10 -20 30", {10, -20, 30, 0, 0, 1, 0, true}, 360},
        {"ClosedTiltedEllipse", "ci -5 5 40 0 0 0.5 30", {-5, 5, 40, 0, 0, 0.5, 30, true}, 360},
        {"ClosedEllipseAtStartAngle",
         "ci 0 0 40 70 70 0.25 -15",
         {0, 0, 40, 70, 70, 0.25, -15, true},
         360},
        {"QuarterArc", "ci 0 0 50 30 120 1 0", {0, 0, 50, 30, 120, 1, 0, false}, 90},
        {"ThroughZeroNegativeStart", "ci 0 0 50 -60 60 1 0", {0, 0, 50, -60, 60, 1, 0, false}, 120},
        {"ThroughZeroEndBelowStart", "ci 0 0 50 300 60 1 0", {0, 0, 50, 300, 60, 1, 0, false}, 120},
        {"LongArc", "ci 0 0 50 10 350 1 0", {0, 0, 50, 10, 350, 1, 0, false}, 340},
        {"HalfEllipse", "ci 0 0 60 -90 90 0.5 0", {0, 0, 60, -90, 90, 0.5, 0, false}, 180},
        {"TiltedFlatLongArc",
         "ci 10 10 50 200 100 0.4 35",
         {10, 10, 50, 200, 100, 0.4, 35, false},
         260},
        {"TiltedFlatShortArc",
         "ci -20 0 45 80 95 0.7 -120",
         {-20, 0, 45, 80, 95, 0.7, -120, false},
         15},
        {"NegativeRadius", "ci 0 0 -40 30 120 0.5 10", {0, 0, -40, 30, 120, 0.5, 10, false}, 90},
    };
}

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the case.
void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }

class ArcCases : public ::testing::TestWithParam<ArcCase> {};

// Follows the path as a renderer would. It keeps the current point, converts each arc command to
// centre and angles, samples the piece and compares it with the formula, then moves on to the
// arc's end. The total sweep and the final point are checked last, so a curve may be split into
// any number of pieces.
TEST_P(ArcCases, ArcCommandsDrawTheRecordsCurve) {
    const ArcCase& k = GetParam();
    PageOptions page;
    // Width and height differ, so mixing up the two axes in the mapping can't go unnoticed.
    page.width = 640;
    page.height = 480;
    page.margin = 20;
    const PageMap m = frameMap(page);

    Drawing d;
    d.input = discveil::view::parseRecords(std::string(kFrame) + k.record + "\n").shapes;
    auto root = render(d, page);
    ASSERT_NE(root, nullptr);
    const XmlElement* group = root->findById("input");
    ASSERT_NE(group, nullptr);
    // Four frame segments and the record under test.
    EXPECT_EQ(group->all("path").size(), 5u);
    const XmlElement* path = pathOfLine(*group, 5);
    ASSERT_NE(path, nullptr);

    std::vector<PathCommand> cmds;
    std::string error;
    ASSERT_TRUE(viewtest::parsePathData(path->attr("d"), cmds, error)) << error;
    ASSERT_GE(cmds.size(), 2u);
    ASSERT_EQ(cmds.front().op, 'M');
    ASSERT_EQ(cmds.front().args.size(), 2u);
    const bool full = k.sweep == 360;
    EXPECT_EQ(cmds.back().op == 'Z', full);

    const Rec& c = k.curve;
    // A closed curve is expected to start at parameter 0 even if its record names another angle,
    // as the case with 70 does.
    const double start = c.closed ? 0.0 : c.start;
    const std::complex<double> first = m.map(curveAt(c, start));
    const std::complex<double> last = m.map(curveAt(c, start + k.sweep));
    EXPECT_NEAR(cmds.front().args[0], first.real(), 1e-3);
    EXPECT_NEAR(cmds.front().args[1], first.imag(), 1e-3);

    const std::complex<double> centre = m.map({c.cx, c.cy});
    // The radii in the path are expected to be positive even for a negative r; the half turn that
    // the sign stands for is added to the start angle below.
    const double rx = std::fabs(c.r) * m.s, ry = std::fabs(c.flat * c.r) * m.s;
    // An arc command holds only its end point, so the start has to be carried along from the
    // command before.
    double x = cmds.front().args[0], y = cmds.front().args[1];
    double swept = 0;
    double expectTheta = -start * kPi / 180.0;  // SVG's angle runs the other way on a y-down page
    // A negative radius puts each point opposite its angle: r cos t equals |r| cos(t + 180
    // degrees), and the same holds for the sine.
    if (c.r < 0) expectTheta -= kPi;
    std::size_t arcs = 0;
    for (std::size_t i = 1; i < cmds.size(); ++i) {
        if (cmds[i].op == 'Z') {
            // Closing is allowed only as the last command, after the arcs have gone all the way
            // round.
            EXPECT_EQ(i, cmds.size() - 1);
            continue;
        }
        ASSERT_EQ(cmds[i].op, 'A');
        // In SVG's order: two radii, rotation in degrees, large-arc flag, sweep flag, end x and
        // end y.
        ASSERT_EQ(cmds[i].args.size(), 7u);
        const auto& a = cmds[i].args;
        ++arcs;
        EXPECT_NEAR(a[0], rx, 1e-3);
        EXPECT_NEAR(a[1], ry, 1e-3);
        // Turning the y axis over reverses the tilt, so the rotation written and the record's tilt
        // must cancel. A rotation off by 180 degrees would draw the same ellipse but shift the
        // parameter angles, and is not accepted.
        EXPECT_NEAR(wrapAngle((a[2] + c.tilt) * kPi / 180.0), 0.0, 1e-6) << "rotation";
        const viewtest::ArcCentre g =
            viewtest::arcCentre(x, y, a[0], a[1], a[2], a[3] != 0, a[4] != 0, a[5], a[6]);
        // The tolerance is wider than for the end points because the centre is worked out from
        // rounded numbers, and on a short piece a small shift of an end moves the centre much
        // further.
        EXPECT_NEAR(g.cx, centre.real(), 2e-2) << "piece " << arcs;
        EXPECT_NEAR(g.cy, centre.imag(), 2e-2) << "piece " << arcs;
        // Each piece must start at the angle where the last one stopped, which catches gaps,
        // overlaps and a wrong direction.
        EXPECT_NEAR(wrapAngle(g.theta1 - expectTheta), 0.0, 1e-3) << "piece " << arcs;
        // Points the renderer draws along this piece lie on the record's
        // curve at the matching parameter angle.
        const double phi = a[2] * kPi / 180.0;
        // Five points, both ends included. They catch a wrong flag, which would keep the end
        // points but bulge the other way.
        for (int j = 0; j <= 4; ++j) {
            const double th = g.theta1 + g.dtheta * j / 4;
            const double px =
                g.cx + g.rx * std::cos(th) * std::cos(phi) - g.ry * std::sin(th) * std::sin(phi);
            const double py =
                g.cy + g.rx * std::cos(th) * std::sin(phi) + g.ry * std::sin(th) * std::cos(phi);
            // Undoes the conversion used for the expected start angle: the sign is flipped back
            // and, for a negative radius, the half turn is taken off again.
            double t = -th * 180.0 / kPi;
            if (c.r < 0) t -= 180.0;
            const std::complex<double> want = m.map(curveAt(c, t));
            EXPECT_NEAR(px, want.real(), 2e-2) << "piece " << arcs << " point " << j;
            EXPECT_NEAR(py, want.imag(), 2e-2) << "piece " << arcs << " point " << j;
        }
        swept += g.dtheta;
        // Continues from the angle just recovered, not from an ideal one, so each joint is judged
        // by itself; drift over the whole curve is left to the check of the total.
        expectTheta = g.theta1 + g.dtheta;
        x = a[5];
        y = a[6];
    }
    EXPECT_GE(arcs, 1u);
    // Upwards in the drawing means a decreasing angle on the page, hence the minus: the quarter
    // arc must sum to -pi / 2. A piece going the long way round would miss by a full turn.
    EXPECT_NEAR(swept, -k.sweep * kPi / 180.0, 1e-3);
    EXPECT_NEAR(x, last.real(), 1e-3);
    EXPECT_NEAR(y, last.imag(), 1e-3);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(View, ArcCases, ::testing::ValuesIn(arcCases()),
                         [](const ::testing::TestParamInfo<ArcCase>& i) { return i.param.name; });

// The expected ends come from frameMap with the default page. The last check needs no mapping at
// all, so it would still fail if the helper here and the program both had y upside down.
TEST(SvgPage, SegmentsAreMappedWithTheYAxisUp) {
    PageOptions page;  // default page
    const PageMap m = frameMap(page);
    Drawing d;
    d.input = discveil::view::parseRecords(std::string(kFrame) + " -50 10 30 60\n").shapes;
    auto root = render(d, page);
    ASSERT_NE(root, nullptr);
    const XmlElement* group = root->findById("input");
    ASSERT_NE(group, nullptr);
    const XmlElement* path = pathOfLine(*group, 5);
    ASSERT_NE(path, nullptr);
    std::vector<PathCommand> cmds;
    std::string error;
    ASSERT_TRUE(viewtest::parsePathData(path->attr("d"), cmds, error)) << error;
    ASSERT_EQ(cmds.size(), 2u);
    ASSERT_EQ(cmds[0].op, 'M');
    ASSERT_EQ(cmds[1].op, 'L');
    const auto a = m.map({-50, 10}), b = m.map({30, 60});
    EXPECT_NEAR(cmds[0].args[0], a.real(), 1e-3);
    EXPECT_NEAR(cmds[0].args[1], a.imag(), 1e-3);
    EXPECT_NEAR(cmds[1].args[0], b.real(), 1e-3);
    EXPECT_NEAR(cmds[1].args[1], b.imag(), 1e-3);
    EXPECT_LT(cmds[1].args[1], cmds[0].args[1]) << "higher y must be higher on the page";
}

// One circle is drawn because a drawing without shapes is refused. The sizes are compared as text,
// so 300 must not come out as 300.0.
TEST(SvgPage, PageSizeAndBackground) {
    PageOptions page;
    page.width = 300;
    page.height = 200;
    Drawing d;
    d.input = discveil::view::parseRecords("ci 0 0 1\n").shapes;
    auto root = render(d, page);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "svg");
    EXPECT_EQ(root->attr("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(root->attr("width"), "300");
    EXPECT_EQ(root->attr("height"), "200");
    EXPECT_EQ(root->attr("viewBox"), "0 0 300 200");
    ASSERT_NE(root->child("rect"), nullptr);
    EXPECT_EQ(root->child("rect")->attr("fill"), "#ffffff");
}

// With no result to set it apart from, the input gets the solid style, and neither a result group
// nor a legend appears.
TEST(SvgPage, InputAloneIsDrawnSolid) {
    Drawing d;
    d.input = discveil::view::parseRecords("ci 0 0 1\nci 1 0 1\n 0 0 1 1\n").shapes;
    auto root = render(d, PageOptions{});
    ASSERT_NE(root, nullptr);
    const XmlElement* input = root->findById("input");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->attr("class"), "solid");
    EXPECT_EQ(input->attr("stroke-dasharray"), "");
    EXPECT_EQ(input->all("path").size(), 3u);
    EXPECT_EQ(root->findById("result"), nullptr);
    EXPECT_EQ(root->findById("legend"), nullptr);
}

// With a result present the input steps back to the dashed style, and the result is drawn solid
// above it.
TEST(SvgPage, ResultSolidOverDashedInput) {
    Drawing d;
    d.input = discveil::view::parseRecords("ci 0 0 10\nci 10 0 10\n 0 -20 0 20\n").shapes;
    d.result =
        discveil::view::parseRecords("hd\nci 0 0 10 60 300 1 0\nci 10 0 10\n 0 -20 0 20\n").shapes;
    d.hasResult = true;
    auto root = render(d, PageOptions{});
    ASSERT_NE(root, nullptr);
    // Document order is drawing order: the input group comes first.
    std::vector<std::string> order;
    for (const XmlElement* g : root->all("g")) order.push_back(g->attr("id"));
    // Fatal on purpose: the lookups below use both groups without a null check and rely on the ids
    // being there.
    ASSERT_EQ(order, (std::vector<std::string>{"input", "result", "legend"}));
    const XmlElement* input = root->findById("input");
    const XmlElement* result = root->findById("result");
    EXPECT_EQ(input->attr("class"), "under");
    EXPECT_NE(input->attr("stroke-dasharray"), "");
    EXPECT_EQ(input->attr("stroke"), discveil::view::kUnderColour);
    EXPECT_EQ(result->attr("class"), "solid");
    EXPECT_EQ(result->attr("stroke-dasharray"), "");
    EXPECT_EQ(result->attr("stroke"), discveil::view::kSolidColour);
    EXPECT_EQ(input->all("path").size(), 3u);
    ASSERT_EQ(result->all("path").size(), 3u);
    EXPECT_EQ(result->all("path")[0]->attr("data-line"), "2");
    // The kept arc is open, the untouched circle closed.
    EXPECT_EQ(result->all("path")[0]->attr("d").find('Z'), std::string::npos);
    EXPECT_NE(result->all("path")[1]->attr("d").find('Z'), std::string::npos);
}

TEST(SvgPage, TitleWithAnyBytesStaysWellFormed) {
    Drawing d;
    d.input = discveil::view::parseRecords("ci 0 0 1\n").shapes;
    // A control byte, a whole kanji and a four-byte character, a stray
    // continuation byte, a truncated kanji, a lone surrogate, C1 control U+0085.
    d.title = std::string(
        "a<b>&\"c\" \x01 \xe3\x81\x82 \xf0\xa0\xae\xb7 \x80 \xe5\x86 \xed\xa1\x82 \xc2\x85 ]]>");
    auto root = render(d, PageOptions{});
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->child("title"), nullptr);
    EXPECT_EQ(root->child("title")->text,
              "a<b>&\"c\" ? \xe3\x81\x82 \xf0\xa0\xae\xb7 ? ?? ??? ?? ]]>");
}

TEST(SvgPage, NothingToDrawIsRefused) {
    Drawing d;
    d.input = discveil::view::parseRecords("hd\nlc1\n#\n").shapes;
    // The result is announced but left empty, so neither side has a shape to give the page an
    // extent.
    d.hasResult = true;
    std::string svg, error;
    EXPECT_FALSE(discveil::view::renderSvg(d, PageOptions{}, svg, error));
    EXPECT_NE(error.find("nothing to draw"), std::string::npos) << error;
}

TEST(SvgPage, RadiusFarBeyondTheDrawingIsRefused) {
    // A sliver of a huge circle: the drawing is tiny, the radius on the page
    // would be astronomically large.
    Drawing d;
    // The arc spans 1e-298 degrees of a circle of radius 1e300, so its length is only about 1e300
    // * 1e-298 * pi / 180 = 1.75 units.
    d.input = discveil::view::parseRecords("ci 0 0 1e300 0 1e-298 1 0\n").shapes;
    std::string svg, error;
    EXPECT_FALSE(discveil::view::renderSvg(d, PageOptions{}, svg, error));
    EXPECT_FALSE(error.empty());
}

TEST(SvgPage, CoordinatesTooLargeToFitAreRefused) {
    Drawing d;
    // Both ends are finite doubles, but their distance of 2e308 is above the largest double, about
    // 1.8e308, and overflows to infinity.
    d.input = discveil::view::parseRecords(" -1e308 0 1e308 0\n").shapes;
    std::string svg, error;
    EXPECT_FALSE(discveil::view::renderSvg(d, PageOptions{}, svg, error));
    EXPECT_FALSE(error.empty());
}

struct FitCase {
    const char* name;
    double minX, minY, maxX, maxY;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitCases : public ::testing::TestWithParam<FitCase> {};

// Whatever the extent, it lands centred inside the margins, touching them
// on at least one axis when it has any size, with the proportions kept.
TEST_P(FitCases, FitsCentredInsideTheMargins) {
    // Margin 25 on a page of 500 x 300 leaves x from 25 to 475 and y from 25 to 275, with the
    // middle at (250, 150). These are the numbers in the checks below.
    const FitCase& k = GetParam();
    PageOptions page;
    page.width = 500;
    page.height = 300;
    page.margin = 25;
    discveil::view::Box box;
    box.add(discveil::view::Point{k.minX, k.minY});
    box.add(discveil::view::Point{k.maxX, k.maxY});
    discveil::view::PageFit fit;
    ASSERT_TRUE(discveil::view::fitPage(box, page, fit));
    const auto lo = fit.map({k.minX, k.minY});  // bottom left: page y is largest
    const auto hi = fit.map({k.maxX, k.maxY});
    const double eps = 1e-6;
    EXPECT_GE(lo.x, 25 - eps);
    EXPECT_LE(hi.x, 475 + eps);
    EXPECT_GE(hi.y, 25 - eps);
    EXPECT_LE(lo.y, 275 + eps);
    EXPECT_NEAR((lo.x + hi.x) / 2, 250, eps);
    EXPECT_NEAR((lo.y + hi.y) / 2, 150, eps);
    // The slack lets the two be equal, which happens when the extent has no height.
    EXPECT_GT(lo.y, hi.y - eps) << "y axis must point up";
    const bool hasSize = k.maxX > k.minX || k.maxY > k.minY;
    if (hasSize) {
        // An axis counts as touched only if both of its margins are reached. The wide case, 100 x
        // 5, gets scale min(450 / 100, 250 / 5) = 4.5 and touches left and right.
        const bool touchesX = std::fabs(lo.x - 25) < eps && std::fabs(hi.x - 475) < eps;
        const bool touchesY = std::fabs(hi.y - 25) < eps && std::fabs(lo.y - 275) < eps;
        EXPECT_TRUE(touchesX || touchesY);
    }
    // The same scale on both axes.
    if (k.maxX > k.minX && k.maxY > k.minY) {
        // Compared only when both sides have length, as the quotients would otherwise divide by
        // zero.
        EXPECT_NEAR((hi.x - lo.x) / (k.maxX - k.minX), (lo.y - hi.y) / (k.maxY - k.minY), 1e-9);
    }
}

// Flat, Upright and Point have no size on one or both axes, so the scale can't come from a plain
// division there. FarAway is small but far from the origin, where rounding shows first, and the
// squares of the sides of Huge would overflow.
INSTANTIATE_TEST_SUITE_P(
    View, FitCases,
    ::testing::Values(FitCase{"Wide", -10, 0, 90, 5}, FitCase{"Tall", 3, -50, 4, 50},
                      FitCase{"Square", -1, -1, 1, 1}, FitCase{"Flat", -5, 2, 5, 2},
                      FitCase{"Upright", 7, -3, 7, 9}, FitCase{"Point", 4, 4, 4, 4},
                      FitCase{"FarAway", 1e6, 2e6, 1e6 + 0.5, 2e6 + 0.25},
                      FitCase{"Huge", -1e200, -1e200, 1e200, 1e200}),
    [](const ::testing::TestParamInfo<FitCase>& i) { return i.param.name; });

TEST(SvgPage, FitRefusesAPageWithoutRoom) {
    PageOptions page;
    page.width = 40;
    page.height = 40;
    // Two margins of 20 use up all 40 units, leaving a width and height of exactly zero to draw
    // in.
    page.margin = 20;
    discveil::view::Box box;
    box.add(discveil::view::Point{0, 0});
    box.add(discveil::view::Point{1, 1});
    discveil::view::PageFit fit;
    EXPECT_FALSE(discveil::view::fitPage(box, page, fit));
}

// One value with the text expected for it and whether it counts as fit for the page.
struct NumberCase {
    double value;
    const char* text;
    bool ok;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.text << " from " << c.value; }

class NumberCases : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberCases, FormatsPageNumbers) {
    // Starts as true, so a refused value passes only if the call really clears the flag.
    bool ok = true;
    EXPECT_EQ(discveil::view::formatNumber(GetParam().value, &ok), GetParam().text);
    EXPECT_EQ(ok, GetParam().ok);
}

// At most four decimals, without trailing zeros; -0.00001 rounds to zero and must lose its sign.
// Values that are too large or not finite give "0" with the flag cleared. The tests are named by
// index because the texts repeat and contain dots and minus signs, which test names don't allow.
INSTANTIATE_TEST_SUITE_P(
    View, NumberCases,
    ::testing::Values(NumberCase{1.0, "1", true}, NumberCase{2.5, "2.5", true},
                      NumberCase{-0.00001, "0", true}, NumberCase{1234.56789, "1234.5679", true},
                      NumberCase{-12.3, "-12.3", true}, NumberCase{100, "100", true},
                      NumberCase{1e13, "0", false}, NumberCase{std::nan(""), "0", false},
                      NumberCase{-HUGE_VAL, "0", false}),
    [](const ::testing::TestParamInfo<NumberCase>& i) { return "Case" + std::to_string(i.index); });

}  // namespace
