// Geometry of drawn curves: where a curve's points are, which part of it an
// arc covers, how it is cut into pieces and its bounding box. Expected
// points come from the curve formula evaluated here with complex numbers.
#include "view_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using discveil::Curve;
using discveil::view::Box;
using discveil::view::DrawCurve;
using discveil::view::Point;

namespace {

const double kPi = std::acos(-1.0);

// (cx, cy) + (r cos t + i flat r sin t) e^(i tilt)
std::complex<double> expectedPoint(const Curve& c, double tDeg) {
    const double t = tDeg * kPi / 180.0;
    const std::complex<double> own(c.radius * std::cos(t), c.flatness * c.radius * std::sin(t));
    return std::complex<double>(c.x, c.y) + own * std::polar(1.0, c.tilt * kPi / 180.0);
}

Curve makeCurve(double cx, double cy, double r, double s, double e, double flat, double tilt,
                bool closed) {
    Curve c;
    c.x = cx;
    c.y = cy;
    c.radius = r;
    c.start = s;
    c.end = e;
    c.flatness = flat;
    c.tilt = tilt;
    if (closed != (s == e)) ADD_FAILURE() << "a closed curve is one whose start equals its end";
    return c;
}

struct SpanCase {
    const char* name;
    Curve curve;
    double sweep;  // degrees the drawn part covers, upwards from the record's start
};

// How far each record's arc runs, worked out from "upwards from start to
// end, through 0 when the end lies below the start".
std::vector<SpanCase> spanCases() {
    return {
        {"ClosedCircle", makeCurve(0, 0, 5, 0, 0, 1, 0, true), 360},
        {"ClosedTiltedEllipse", makeCurve(3, -2, 5, 45, 45, 0.3, 33, true), 360},
        {"QuarterArc", makeCurve(1, 2, 3, 30, 120, 1, 0, false), 90},
        {"ThroughZeroNegativeStart", makeCurve(0, 0, 4, -60, 60, 1, 0, false), 120},
        {"ThroughZeroEndBelowStart", makeCurve(0, 0, 4, 300, 60, 1, 0, false), 120},
        {"LongArc", makeCurve(0, 0, 4, 10, 350, 1, 0, false), 340},
        {"RightHalf", makeCurve(0, 0, 4, -90, 90, 0.5, 0, false), 180},
        {"SmallThroughZero", makeCurve(0, 0, 4, 350, 10, 1, 0, false), 20},
        {"TurnsAboveRange", makeCurve(0, 0, 4, 750, 780, 1, 0, false), 30},
        {"ClosedMarker", makeCurve(0, 0, 4, 0, 720, 1, 0, false), 360},
        {"MoreThanATurn", makeCurve(0, 0, 4, 100, 460.5, 1, 0, false), 360},
        {"TiltedFlatArc", makeCurve(-7, 4, 6, 200, 100, 0.4, 35, false), 260},
        {"NegativeRadiusArc", makeCurve(2, 2, -3, 30, 120, 0.5, 10, false), 90},
        {"NegativeRadiusClosed", makeCurve(2, 2, -3, 0, 0, 0.5, 10, true), 360},
    };
}

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class SpanCases : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanCases, DrawnPartFollowsTheRecordsOwnPoints) {
    const SpanCase& k = GetParam();
    const DrawCurve d = discveil::view::drawCurve(k.curve);
    EXPECT_NEAR(d.sweep, k.sweep, 1e-9);
    EXPECT_EQ(d.full, k.sweep == 360);
    EXPECT_GE(d.start, 0.0);
    EXPECT_LT(d.start, 360.0);
    EXPECT_GE(d.rx, 0.0);
    EXPECT_GE(d.ry, 0.0);
    // Walking the drawn curve from its start must visit the record's own
    // points from the record's start angle on.
    const double recordStart = discveil::isClosedRecord(k.curve) ? 0.0 : k.curve.start;
    for (int i = 0; i <= 16; ++i) {
        const double s = k.sweep * i / 16;
        const Point got = discveil::view::pointOn(d, d.start + s);
        const std::complex<double> want = expectedPoint(k.curve, recordStart + s);
        EXPECT_NEAR(got.x, want.real(), 1e-9) << "at " << s;
        EXPECT_NEAR(got.y, want.imag(), 1e-9) << "at " << s;
    }
}

TEST_P(SpanCases, CurvePointIsTheCurveFormula) {
    const Curve& c = GetParam().curve;
    for (double t : {-90.0, 0.0, 17.0, 90.0, 135.0, 180.0, 300.0, 721.0}) {
        const Point got = discveil::view::curvePoint(c, t);
        const std::complex<double> want = expectedPoint(c, t);
        EXPECT_NEAR(got.x, want.real(), 1e-9) << "t=" << t;
        EXPECT_NEAR(got.y, want.imag(), 1e-9) << "t=" << t;
    }
}

TEST_P(SpanCases, PiecesCoverTheArcInStepsOfAtMostNinety) {
    const DrawCurve d = discveil::view::drawCurve(GetParam().curve);
    const std::vector<double> t = discveil::view::pieceAngles(d);
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t.size() - 1, static_cast<std::size_t>(std::ceil(d.sweep / 90 - 1e-12)));
    EXPECT_DOUBLE_EQ(t.front(), d.start);
    EXPECT_NEAR(t.back(), d.start + d.sweep, 1e-9);
    for (std::size_t i = 1; i < t.size(); ++i) {
        EXPECT_GT(t[i] - t[i - 1], 0.0);
        EXPECT_LE(t[i] - t[i - 1], 90.0 + 1e-9);
    }
}

TEST_P(SpanCases, BoxIsTheExtentOfTheDrawnPart) {
    const SpanCase& k = GetParam();
    const Box box = discveil::view::curveBox(discveil::view::drawCurve(k.curve));
    ASSERT_FALSE(box.empty);
    // Dense samples of the record's own arc.
    const double recordStart = discveil::isClosedRecord(k.curve) ? 0.0 : k.curve.start;
    double lox = std::numeric_limits<double>::infinity(), hix = -lox, loy = lox, hiy = -lox;
    const int n = 200000;
    for (int i = 0; i <= n; ++i) {
        const std::complex<double> p = expectedPoint(k.curve, recordStart + k.sweep * i / n);
        lox = std::min(lox, p.real());
        hix = std::max(hix, p.real());
        loy = std::min(loy, p.imag());
        hiy = std::max(hiy, p.imag());
    }
    const double tol = 1e-6 * std::fabs(k.curve.radius) + 1e-12;
    EXPECT_NEAR(box.minX, lox, tol);
    EXPECT_NEAR(box.maxX, hix, tol);
    EXPECT_NEAR(box.minY, loy, tol);
    EXPECT_NEAR(box.maxY, hiy, tol);
    // Never smaller than what is drawn.
    EXPECT_LE(box.minX, lox + 1e-12);
    EXPECT_GE(box.maxX, hix - 1e-12);
    EXPECT_LE(box.minY, loy + 1e-12);
    EXPECT_GE(box.maxY, hiy - 1e-12);
}

INSTANTIATE_TEST_SUITE_P(View, SpanCases, ::testing::ValuesIn(spanCases()),
                         [](const ::testing::TestParamInfo<SpanCase>& i) { return i.param.name; });

TEST(ShapeBox, SegmentBoxIsItsEndPoints) {
    discveil::view::Shape s;
    s.kind = discveil::view::Shape::Kind::Segment;
    s.segment = {5, -1, -3, 4};
    const Box b = discveil::view::shapeBox(s);
    EXPECT_DOUBLE_EQ(b.minX, -3);
    EXPECT_DOUBLE_EQ(b.maxX, 5);
    EXPECT_DOUBLE_EQ(b.minY, -1);
    EXPECT_DOUBLE_EQ(b.maxY, 4);
}

TEST(ShapeBox, UnionOfBoxes) {
    Box a;
    a.add(Point{0, 0});
    Box b;
    b.add(Point{-2, 5});
    b.add(Point{1, 3});
    a.add(b);
    a.add(Box{});  // an empty box adds nothing
    EXPECT_DOUBLE_EQ(a.minX, -2);
    EXPECT_DOUBLE_EQ(a.maxX, 1);
    EXPECT_DOUBLE_EQ(a.minY, 0);
    EXPECT_DOUBLE_EQ(a.maxY, 5);
}

}  // namespace
