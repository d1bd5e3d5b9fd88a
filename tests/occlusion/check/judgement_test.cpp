// The judgement of a planned cut against the exact geometry of the pair.
//
// Expected values come from the curves' own equations (exact_geometry.h).
#include "occlusion/check/judgement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "check/exact_geometry.h"

namespace discveil {
namespace {

using namespace exact;

// The judgement of a planned outcome, with the pair's exact visibility
// found for it.
bool plainlyWrong(const Curve& current, const Curve& stored, const DrawnSet& before,
                  const DrawnSet& after, CutOutcome planned) {
    ExactVisibility exact;
    exactVisibility(current, stored, exact);
    return plannedOutcomeIsPlainlyWrong(current, stored, exact, before, after, planned);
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
    const DrawnSet exactly = arcSet({{360 - edge, 360 + edge}, {180 - edge, 180 + edge}});
    EXPECT_TRUE(plainlyWrong(current, stored, whole, slightlyShort, CutOutcome::Cut));
    EXPECT_FALSE(plainlyWrong(current, stored, whole, exactly, CutOutcome::Cut));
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

TEST(CutCheck, JudgesTallEllipsesByTheirLargerSemiAxis) {
    // A circle of 1.5 under an ellipse of 1 across and 3 along y: the
    // circle is inside where 2.25 cos² t + 0.25 sin² t < 1, |cos t| <
    // sqrt(0.375). A cut 1e-4 degree short at one end (2.6e-6 units) is
    // right within 1e-5; one that keeps the circle whole is not.
    const Curve current{0, 0, 1, 3, 0};
    const Curve stored{0, 0, 1.5, 1, 0};
    const Real t0 = radToDeg(std::acos(std::sqrt(0.375L)));
    const DrawnSet whole = DrawnSet::wholeCurve();
    const DrawnSet exactly = arcSet({{-t0, t0}, {180 - t0, 180 + t0}});
    const DrawnSet nearly = arcSet({{-t0 + 1e-4L, t0}, {180 - t0, 180 + t0}});
    EXPECT_FALSE(plainlyWrong(current, stored, whole, exactly, CutOutcome::Cut));
    EXPECT_FALSE(plainlyWrong(current, stored, whole, nearly, CutOutcome::Cut));
    EXPECT_TRUE(plainlyWrong(current, stored, whole, whole, CutOutcome::NoCut));
}

}  // namespace
}  // namespace discveil
