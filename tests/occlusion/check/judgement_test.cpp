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
        EXPECT_EQ(plannedOutcomeIsPlainlyWrong(current, stored, c.before, c.after, c.planned),
                  c.wrong);
    }
}

TEST(CutCheck, JudgesCirclesThatDoNotCross) {
    // A circle of radius 4 that touches the inside of the radius-10 circle
    // within the overlap margin, and one that encloses the current circle.
    const Curve current{5.999995, 0, 10, 1, 0};
    const Curve inside{0, 0, 4, 1, 0};
    const Curve around{0, 0, 20, 1, 0};
    const DrawnSet whole = DrawnSet::wholeCurve();
    EXPECT_FALSE(plannedOutcomeIsPlainlyWrong(current, inside, whole, DrawnSet::nothing(),
                                              CutOutcome::Hidden));
    EXPECT_TRUE(plannedOutcomeIsPlainlyWrong(current, inside, whole, whole, CutOutcome::NoCut));
    // A cut of circles that do not cross is wrong even where it draws the right set.
    EXPECT_TRUE(
        plannedOutcomeIsPlainlyWrong(current, inside, whole, DrawnSet::nothing(), CutOutcome::Cut));
    EXPECT_FALSE(plannedOutcomeIsPlainlyWrong(current, around, whole, whole, CutOutcome::NoCut));
    EXPECT_TRUE(
        plannedOutcomeIsPlainlyWrong(current, around, whole, arcSet({{10, 350}}), CutOutcome::Cut));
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
    EXPECT_FALSE(plannedOutcomeIsPlainlyWrong(current, stored, whole, exact, CutOutcome::Cut));
    EXPECT_TRUE(plannedOutcomeIsPlainlyWrong(current, stored, whole, whole, CutOutcome::NoCut));
    EXPECT_TRUE(plannedOutcomeIsPlainlyWrong(current, stored, whole, oneSideOnly, CutOutcome::Cut));
}

TEST(CutCheck, AllowsTheRescaledSearchItsOwnPrecision) {
    // The ellipse pair above at 1000 times the size: the rescaled search
    // works at larger radius 10, so its crossings are good to 1e-5 * 1000.
    // A cut 5e-7 radian short (about 3e-3 drawing units off the circle)
    // stands as its cut, not as the search's own.
    const Curve current{0, 0, 6000, 1, 0};
    const Curve stored{0, 0, 10000, 0.5, 0};
    const Real edge = radToDeg(std::acos(std::sqrt(11.0L / 75)));
    const Real off = radToDeg(5e-7L);
    const DrawnSet whole = DrawnSet::wholeCurve();
    const DrawnSet slightlyShort =
        arcSet({{360 - edge + off, 360 + edge}, {180 - edge, 180 + edge}});
    EXPECT_FALSE(plannedOutcomeIsPlainlyWrong(current, stored, whole, slightlyShort,
                                              CutOutcome::RescaledCut));
    EXPECT_TRUE(
        plannedOutcomeIsPlainlyWrong(current, stored, whole, slightlyShort, CutOutcome::Cut));
}

}  // namespace
}  // namespace discveil
