// The checked cut: the replacement at the exact crossings, and the steps of
// the check within a pass.
//
// Expected values come from the curves' own equations (exact_geometry.h).
#include "occlusion/check/checked_cut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "check/exact_geometry.h"
#include "laying.h"

namespace discveil {
namespace {

using namespace exact;

// ---------------------------------------------------------------- replacing

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

class ExactCutFixture : public ::testing::Test {
  protected:
    // Stores `stored` as entry 0 and `current` as entry 1 of a pass, then
    // replaces the outcome for entry 0.
    void cut(const Curve& storedCurve, const Curve& currentCurve) {
        stored = storedCurve;
        current = currentCurve;
        t.put(0, stored);
        t.setAngles(0, kClosedStart, kClosedEnd);
        t.put(1, current);
        t.setAngles(1, kClosedStart, kClosedEnd);
        t.count = 1;
        StringSink out;
        Trace trace(1, {work, out});
        CurvePass pass(t, trace);
        ExactVisibility exact;
        exactVisibility(current, stored, exact);
        cutAtExactCrossings(pass, 0, exact);
        pass.finish();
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
        EXPECT_EQ(checked.table.entry(0).start, unchecked.table.entry(0).start);
        EXPECT_EQ(checked.table.entry(0).end, unchecked.table.entry(0).end);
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
    EXPECT_EQ(r.table.entry(0).radius, 10);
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
