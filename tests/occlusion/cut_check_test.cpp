// The check of every planned cut against the exact geometry of the pair.
//
// Expected values come from the curves' own equations, evaluated here in
// long double: the law of cosines for two circles, and the current curve's
// conic equation at points of the stored curve for ellipses.
#include "occlusion/cut_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "laying.h"

namespace discveil {
namespace {

using Real = long double;
constexpr Real kPiL = 3.141592653589793238462643383279502884L;

Real degToRad(Real degrees) { return degrees * kPiL / 180; }
Real radToDeg(Real radians) { return radians * 180 / kPiL; }

// Degrees brought into [0, 360).
Real aroundOnce(Real degrees) {
    Real r = std::fmod(degrees, 360.0L);
    return r < 0 ? r + 360 : r;
}

// The current curve's conic at the stored curve's point at t degrees:
// negative inside the current curve.
Real conicAt(const Curve& current, const Curve& stored, Real t) {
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

// The judgement of a planned outcome, with the pair's exact crossings found
// for it.
bool plainlyWrong(const Curve& current, const Curve& stored, const DrawnSet& before,
                  const DrawnSet& after, CutOutcome planned) {
    return plannedOutcomeIsPlainlyWrong(current, stored, findExactCrossings(current, stored),
                                        before, after, planned);
}

// The visible arc of stored circle (centre s, radius r) under current circle
// (centre c, radius R), as parameter angles in degrees: from the one
// crossing to the other the long way round the side facing away from c.
struct ArcDeg {
    Real start;
    Real end;
};
ArcDeg visibleArcOfCircle(const Curve& current, const Curve& stored) {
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
std::vector<ArcDeg> drawnOfEntryZero(const ArcTable& t) {
    std::vector<ArcDeg> arcs;
    auto take = [&](int i) {
        if (t.hidden[i] || t.isRemoved(i)) return;
        if (t.isClosed(i)) {
            arcs.push_back({0, 360});
            return;
        }
        const Real start = aroundOnce(t.entry[i].start);
        arcs.push_back({start, start + (Real(t.entry[i].end) - t.entry[i].start)});
    };
    take(0);
    for (int i = 2; i < t.count; ++i) take(i);
    std::sort(arcs.begin(), arcs.end(),
              [](const ArcDeg& a, const ArcDeg& b) { return a.start < b.start; });
    return arcs;
}

DrawnSet arcSet(std::initializer_list<ArcDeg> arcs) {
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

// ---------------------------------------------------------------- scope

TEST(CutCheck, JudgesOnlyFiniteDistinctCurvesWithPositiveSize) {
    const Curve circle{0, 0, 10, 1, 0};
    const Curve ellipse{3, 1, 8, 0.5, 30};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const DrawnSet whole = DrawnSet::wholeCurve();
    struct Case {
        const char* why;
        Curve current;
        Curve stored;
        DrawnSet before;
        bool hidden;
        bool applies;
    } const cases[] = {
        {"two circles", circle, {5, 0, 8, 1, 0}, whole, false, true},
        {"circle over an ellipse", circle, ellipse, whole, false, true},
        {"a stored arc", circle, ellipse, arcSet({{10, 200}}), false, true},
        {"a hidden stored curve", circle, ellipse, whole, true, false},
        {"NaN centre", {nan, 0, 10, 1, 0}, ellipse, whole, false, false},
        {"infinite radius", circle, {3, 1, inf, 0.5, 30}, whole, false, false},
        {"infinite tilt", circle, {3, 1, 8, 0.5, inf}, whole, false, false},
        {"NaN end of the stored arc", circle, ellipse, arcSet({{10, nan}}), false, false},
        {"zero current radius", {0, 0, 0, 1, 0}, ellipse, whole, false, false},
        {"removed stored entry", circle, {3, 1, 0, 0.5, 30}, whole, false, false},
        {"zero flatness of an ellipse pair", circle, {3, 1, 8, 0, 30}, whole, false, false},
        {"negative current flatness", {0, 0, 10, -1, 0}, ellipse, whole, false, false},
        {"the same circle, other tilt", {5, 0, 8, 1, 40}, {5, 0, 8, 1, 0}, whole, false, false},
        {"the same ellipse, tilts half a turn apart",
         {3, 1, 8, 0.5, 210},
         ellipse,
         whole,
         false,
         false},
        {"the same centre and radius, other flatness",
         {3, 1, 8, 0.6, 30},
         ellipse,
         whole,
         false,
         true},
        {"the same ellipse turned a quarter", {3, 1, 8, 0.5, 120}, ellipse, whole, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(cutCheckApplies(c.current, c.stored, c.before, c.hidden), c.applies);
    }
}

// ---------------------------------------------------------------- judging

TEST(CutCheck, JudgesWhatAPlanLeavesOfTwoCircles) {
    // The worked pair: radius 10 at the origin laid over radius 8 at (12, 3).
    const Curve current{0, 0, 10, 1, 0};
    const Curve stored{12, 3, 8, 1, 0};
    const ArcDeg exact = visibleArcOfCircle(current, stored);
    const Real nudge = 1e-7;  // degrees: 1.4e-8 drawing units on radius 8
    const Real short_ = 0.01;
    const DrawnSet whole = DrawnSet::wholeCurve();
    struct Case {
        const char* why;
        DrawnSet before;
        DrawnSet after;
        CutOutcome planned;
        bool wrong;
    } const cases[] = {
        {"the exact cut", whole, arcSet({exact}), CutOutcome::Cut, false},
        {"a cut within the search's precision", whole,
         arcSet({{exact.start - nudge, exact.end + nudge}}), CutOutcome::Cut, false},
        {"a cut 0.01 degree short", whole, arcSet({{exact.start + short_, exact.end}}),
         CutOutcome::Cut, true},
        {"the covered side kept", whole, arcSet({{exact.end - 360, exact.start}}), CutOutcome::Cut,
         true},
        {"no cut where they cross", whole, whole, CutOutcome::NoCut, true},
        {"hidden where they cross", whole, DrawnSet::nothing(), CutOutcome::Hidden, true},
        {"an arc drawn again beyond what was drawn", arcSet({{10, 100}}), arcSet({exact}),
         CutOutcome::Cut, true},
        {"an arc that lies in the visible part stays", arcSet({{10, 100}}), arcSet({{10, 100}}),
         CutOutcome::NoCut, false},
        {"an arc reaching under the current circle stays", arcSet({{100, 200}}),
         arcSet({{100, 200}}), CutOutcome::NoCut, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(plainlyWrong(current, stored, c.before, c.after, c.planned), c.wrong);
    }
}

TEST(CutCheck, JudgesCirclesThatDoNotCross) {
    // A circle of radius 4 that touches the inside of the radius-10 circle
    // within the overlap margin, and one that encloses the current circle.
    const Curve current{5.999995, 0, 10, 1, 0};
    const Curve inside{0, 0, 4, 1, 0};
    const Curve around{0, 0, 20, 1, 0};
    const DrawnSet whole = DrawnSet::wholeCurve();
    EXPECT_FALSE(plainlyWrong(current, inside, whole, DrawnSet::nothing(), CutOutcome::Hidden));
    EXPECT_TRUE(plainlyWrong(current, inside, whole, whole, CutOutcome::NoCut));
    // A cut of circles that do not cross is wrong even where it draws the right set.
    EXPECT_TRUE(plainlyWrong(current, inside, whole, DrawnSet::nothing(), CutOutcome::Cut));
    EXPECT_FALSE(plainlyWrong(current, around, whole, whole, CutOutcome::NoCut));
    EXPECT_TRUE(plainlyWrong(current, around, whole, arcSet({{10, 350}}), CutOutcome::Cut));
}

TEST(CutCheck, JudgesWhatAPlanLeavesOfAnEllipse) {
    // Radius 6 laid concentrically over an ellipse of radius 10 and flatness
    // 0.5: 100 cos² t + 25 sin² t < 36 hides |cos t| < sqrt(11/75).
    const Curve current{0, 0, 6, 1, 0};
    const Curve stored{0, 0, 10, 0.5, 0};
    const Real edge = radToDeg(std::acos(std::sqrt(11.0L / 75)));
    const DrawnSet whole = DrawnSet::wholeCurve();
    const DrawnSet exact = arcSet({{360 - edge, 360 + edge}, {180 - edge, 180 + edge}});
    const DrawnSet oneSideOnly = arcSet({{360 - edge, 360 + edge}, {180 - edge, 180 + edge + 45}});
    EXPECT_FALSE(plainlyWrong(current, stored, whole, exact, CutOutcome::Cut));
    EXPECT_TRUE(plainlyWrong(current, stored, whole, whole, CutOutcome::NoCut));
    EXPECT_TRUE(plainlyWrong(current, stored, whole, oneSideOnly, CutOutcome::Cut));
}

TEST(CutCheck, HoldsLargeConicCutsToTheExactCrossings) {
    // The ellipse pair above at 1000 times the size. A cut 5e-7 radian
    // short (about 3e-3 drawing units off the circle) is more than the
    // tolerance of 1e-5: no cut of a conic pair is allowed the precision of
    // a search at another scale, since a retry cuts at the exact crossings.
    const Curve current{0, 0, 6000, 1, 0};
    const Curve stored{0, 0, 10000, 0.5, 0};
    const Real edge = radToDeg(std::acos(std::sqrt(11.0L / 75)));
    const Real off = radToDeg(5e-7L);
    const DrawnSet whole = DrawnSet::wholeCurve();
    const DrawnSet slightlyShort =
        arcSet({{360 - edge + off, 360 + edge}, {180 - edge, 180 + edge}});
    const DrawnSet exact = arcSet({{360 - edge, 360 + edge}, {180 - edge, 180 + edge}});
    EXPECT_TRUE(plainlyWrong(current, stored, whole, slightlyShort, CutOutcome::Cut));
    EXPECT_FALSE(plainlyWrong(current, stored, whole, exact, CutOutcome::Cut));
    // An outcome made at the exact crossings is not judged again.
    EXPECT_FALSE(plainlyWrong(current, stored, whole, slightlyShort, CutOutcome::ExactCut));
}

TEST(CutCheck, JudgesSmallPairsByTheirSize) {
    // Circles of radius 1.2e-4 and 2.4e-4, the second through the first's
    // centre: the first stays visible on 75.5225..284.4775 (cos = 1/4).
    // The tolerance is 1e-5 of the pair's size, 2.4e-9: a cut 0.1 degree
    // short draws 2.1e-7 units of the arc inside, up to about 2e-7 deep.
    const Curve current{0.00024, 0, 0.00024, 1, 0};
    const Curve stored{0, 0, 0.00012, 1, 0};
    const Real edge = radToDeg(std::acos(0.25L));
    const DrawnSet whole = DrawnSet::wholeCurve();
    EXPECT_FALSE(
        plainlyWrong(current, stored, whole, arcSet({{edge, 360 - edge}}), CutOutcome::Cut));
    EXPECT_TRUE(
        plainlyWrong(current, stored, whole, arcSet({{edge - 0.1L, 360 - edge}}), CutOutcome::Cut));
    // The search's own cut of this pair, 72..282.
    EXPECT_TRUE(plainlyWrong(current, stored, whole, arcSet({{72, 282}}), CutOutcome::Cut));
    // At 1000 times the size the tolerance is 2.4e-6: 1e-5 degree short
    // (2e-8 units) is right within it.
    const Curve bigCurrent{0.24, 0, 0.24, 1, 0};
    const Curve bigStored{0, 0, 0.12, 1, 0};
    EXPECT_FALSE(plainlyWrong(bigCurrent, bigStored, whole, arcSet({{edge - 1e-5L, 360 - edge}}),
                              CutOutcome::Cut));
}

// ---------------------------------------------------------------- replacing

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

class ExactCutFixture : public ::testing::Test {
  protected:
    // Stores `stored` as entry 0 and `current` as entry 1 of a pass, then
    // replaces the outcome for entry 0.
    void cut(const Curve& storedCurve, const Curve& currentCurve) {
        stored = storedCurve;
        current = currentCurve;
        t.entry[0] = stored;
        t.entry[0].start = kClosedStart;
        t.entry[0].end = kClosedEnd;
        t.entry[1] = current;
        t.entry[1].start = kClosedStart;
        t.entry[1].end = kClosedEnd;
        t.count = 1;
        StringSink out;
        Trace trace(1, {work, out});
        const int appended = cutAtExactCrossings(t, 0, 0, current, stored,
                                                 findExactCrossings(current, stored), trace);
        t.count = 1 + appended + 1;
        EXPECT_EQ(firstLine(out.text), firstLine(work.text)) << "the marker goes to both streams";
    }

    // Every written end lies on the current curve, every drawn arc outside
    // it and every gap between them inside it.
    void expectOnlyVisiblePartsDrawn(const std::vector<ArcDeg>& arcs) {
        ASSERT_FALSE(arcs.empty());
        for (std::size_t k = 0; k < arcs.size(); ++k) {
            const ArcDeg& a = arcs[k];
            EXPECT_NEAR(static_cast<double>(conicAt(current, stored, a.start)), 0, 1e-9);
            EXPECT_NEAR(static_cast<double>(conicAt(current, stored, a.end)), 0, 1e-9);
            EXPECT_GT(conicAt(current, stored, (a.start + a.end) / 2), 0) << "arc " << k;
            const Real nextStart = k + 1 < arcs.size() ? arcs[k + 1].start : arcs[0].start + 360;
            EXPECT_LT(conicAt(current, stored, (a.end + nextStart) / 2), 0) << "gap after " << k;
        }
    }

    ArcTable t;
    StringSink work;
    Curve stored{};
    Curve current{};
};

TEST_F(ExactCutFixture, CutsTwoCirclesAtTheirCrossings) {
    cut({12, 3, 8, 1, 0}, {0, 0, 10, 1, 0});
    EXPECT_EQ(firstLine(work.text), "# retry aaa(0) check circles\n");
    const ArcDeg exact = visibleArcOfCircle(current, stored);
    const std::vector<ArcDeg> arcs = drawnOfEntryZero(t);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(static_cast<double>(arcs[0].start), static_cast<double>(aroundOnce(exact.start)),
                1e-9);
    EXPECT_NEAR(static_cast<double>(arcs[0].end - arcs[0].start),
                static_cast<double>(exact.end - exact.start), 1e-9);
    EXPECT_NE(work.text.find("# KSORT()"), std::string::npos) << "clipping lines follow";
}

TEST_F(ExactCutFixture, HidesOrKeepsCirclesThatDoNotCross) {
    struct Case {
        const char* why;
        Curve stored;
        Curve current;
        bool hidden;
        const char* marker;
    } const cases[] = {
        {"touching the inside",
         {0, 0, 4, 1, 0},
         {5.999995, 0, 10, 1, 0},
         1,
         "# retry aaa(0) check inside\n"},
        {"concentric and smaller",
         {0, 0, 4, 1, 0},
         {0, 0, 10, 1, 0},
         1,
         "# retry aaa(0) check inside\n"},
        {"enclosing the current circle",
         {0, 0, 20, 1, 0},
         {3, 0, 10, 1, 0},
         0,
         "# retry aaa(0) check whole\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        t = ArcTable();
        work.text.clear();
        cut(c.stored, c.current);
        EXPECT_EQ(t.hidden[0], c.hidden);
        EXPECT_TRUE(t.isClosed(0));
        EXPECT_EQ(work.text, c.marker);
    }
}

TEST_F(ExactCutFixture, TakesBothHiddenArcsOutOfAnEllipse) {
    cut({0, 0, 10, 0.5, 0}, {0, 0, 6, 1, 0});
    EXPECT_EQ(firstLine(work.text), "# retry aaa(0) check conic(2)\n");
    const Real edge = radToDeg(std::acos(std::sqrt(11.0L / 75)));
    const std::vector<ArcDeg> arcs = drawnOfEntryZero(t);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_NEAR(static_cast<double>(arcs[0].start), static_cast<double>(180 - edge), 1e-9);
    EXPECT_NEAR(static_cast<double>(arcs[0].end), static_cast<double>(180 + edge), 1e-9);
    EXPECT_NEAR(static_cast<double>(arcs[1].start), static_cast<double>(360 - edge), 1e-9);
    EXPECT_NEAR(static_cast<double>(arcs[1].end), static_cast<double>(360 + edge), 1e-9);
    expectOnlyVisiblePartsDrawn(arcs);
}

TEST_F(ExactCutFixture, CutsFourCrossingsOfTwoEllipses) {
    cut({-2.934442802, -3.623735072, 10, 0.3, -78}, {-0.623735072, -5.934442802, 10, 0.3, -12});
    const std::vector<ArcDeg> arcs = drawnOfEntryZero(t);
    EXPECT_EQ(arcs.size(), 2u);
    expectOnlyVisiblePartsDrawn(arcs);
}

TEST_F(ExactCutFixture, FindsTwoCrossingsInsideOneStepOfTheRootScan) {
    // A circle of radius 1 dipping 1e-4 into an ellipse (100 by 50) at the
    // parameter angle 90.25 degrees, halfway between two of the scan's
    // points: the hidden arc is about 0.016 degree long.
    const Real t0 = degToRad(90.25L);
    const Real px = 100 * std::cos(t0), py = 50 * std::sin(t0);
    const Real nx = px / 10000, ny = py / 2500;  // the conic's gradient, halved
    const Real norm = std::sqrt(nx * nx + ny * ny);
    const Real reach = 1 - 1e-4L;
    cut({0, 0, 100, 0.5, 0}, {static_cast<double>(px + nx / norm * reach),
                              static_cast<double>(py + ny / norm * reach), 1, 1, 0});
    EXPECT_EQ(firstLine(work.text), "# retry aaa(0) check conic(1)\n");
    const std::vector<ArcDeg> arcs = drawnOfEntryZero(t);
    ASSERT_EQ(arcs.size(), 1u);
    const Real gap = arcs[0].start + 360 - arcs[0].end;
    EXPECT_GT(gap, 0.01L);
    EXPECT_LT(gap, 0.02L);
    EXPECT_NEAR(static_cast<double>(aroundOnce(arcs[0].end + gap / 2)), 90.25, 1e-3);
    expectOnlyVisiblePartsDrawn(arcs);
}

TEST_F(ExactCutFixture, FindsTheCrossingsOfEllipsesOfOneShapeInClosedForm) {
    // The same flatness and tilt: scaling y by 1 / 0.4 makes both circles.
    cut({3, 1, 8, 0.4, 25}, {-2, 0.5, 6, 0.4, 25});
    EXPECT_EQ(firstLine(work.text), "# retry aaa(0) check conic(1)\n");
    expectOnlyVisiblePartsDrawn(drawnOfEntryZero(t));
}

TEST_F(ExactCutFixture, KeepsACircleThatAnEllipseTouchesFromInside) {
    // The ellipse (10000 upright, 8340 across, 4e-6 off centre) touches the
    // circle at its top and bottom; rounding puts F a hair below 0 at both
    // touching points, one of which is the middle of the long piece between
    // the roots found at the other. Nothing of the circle is inside.
    cut({37000, -40926, 10000, 1, 0}, {37000.000004, -40926, 10000, 0.834, 90});
    EXPECT_FALSE(t.hidden[0]);
    Real drawn = 0;
    for (const ArcDeg& a : drawnOfEntryZero(t)) drawn += a.end - a.start;
    EXPECT_GT(drawn, 360 - 1e-5L) << "at most slivers at the touching points go";
}

// ---------------------------------------------------------------- in the pass

TEST(CheckedPass, KeepsEveryByteOfACutThatIsRight) {
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        Laying checked(level);
        Laying unchecked(level, uncheckedCuts());
        for (Laying* r : {&checked, &unchecked}) {
            r->lay(12, 3, 8);
            r->lay(0, 0, 10);
        }
        EXPECT_EQ(checked.work.text, unchecked.work.text);
        EXPECT_EQ(checked.out.text, unchecked.out.text);
        EXPECT_EQ(checked.table.entry[0].start, unchecked.table.entry[0].start);
        EXPECT_EQ(checked.table.entry[0].end, unchecked.table.entry[0].end);
    }
}

TEST(CheckedPass, HidesAnEllipseInsideOneOfItsShapeTouchingItAtAnEnd) {
    // A small ellipse inside a large one of the same flatness and tilt,
    // touching it at its left end (parameter angle 180) or its right end
    // (0): no crossings, and at the touching point the rounded value may say
    // either side. All of the small ellipse but that point is covered.
    const double flatness = 0.57735026918962573;
    const double small = 40.114747118722505;
    for (double x : {25000.0, 44919.770505762556}) {
        SCOPED_TRACE(x);
        Laying r;
        r.lay(x, -41000, small, flatness, 0);
        r.lay(34959.885252881279, -41000, 10000, flatness, 0);
        EXPECT_TRUE(r.table.hidden[0]);
    }
}

TEST(CheckedPass, ReplacesACutBetweenTwoFindsOfOneTouchingPoint) {
    // The small circle touches the inside of the big one at (6, 8): nothing
    // of the big one lies inside it.
    Laying r(1);
    r.lay(0, 0, 10);
    r.lay(3, 4, 5);
    EXPECT_TRUE(r.table.isClosed(0));
    EXPECT_EQ(r.table.entry[0].radius, 10);
    EXPECT_FALSE(r.table.hidden[0]);
    const std::string& work = r.work.text;
    const std::size_t candidates = work.find("# 1-3 len3min");
    const std::size_t marker = work.find("# retry aaa(0) check whole\n");
    ASSERT_NE(candidates, std::string::npos);
    ASSERT_NE(marker, std::string::npos);
    EXPECT_LT(candidates, marker) << "the marker follows the search's lines";
    EXPECT_EQ(work.find("# in sek1"), std::string::npos)
        << "nothing of the replaced cut selection is written";
    EXPECT_EQ(work.find("# KSORT()"), std::string::npos);
    EXPECT_NE(r.out.text.find("# retry aaa(0) check whole\n"), std::string::npos);
}

}  // namespace
}  // namespace discveil
