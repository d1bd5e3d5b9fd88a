// The geometry target's checks accept what is right, within the search's
// precision, and report the faults they are there to find: hand-written
// results for stacks whose visible sets are known, tables changed by hand,
// and the decoding of scenes.
#include "scene_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry_scene.h"

namespace discveil::fuzz {
namespace {

Curve circle(double x, double y, double r, double tilt = 0) {
    Curve c;
    c.x = x;
    c.y = y;
    c.radius = r;
    c.flatness = 1;
    c.tilt = tilt;
    return c;
}

std::string whole(const Curve& c) {
    char line[160];
    std::snprintf(line, sizeof line, "ci %.12f %.12f %.12f\n", c.x, c.y, c.radius);
    return line;
}

std::string arc(const Curve& c, double start, double end) {
    char line[200];
    std::snprintf(line, sizeof line, "ci %.12f %.12f %.12f %.12f %.12f 1.000000 %.6f\n", c.x, c.y,
                  c.radius, start, end, c.tilt);
    return line;
}

const std::string kHeaders = "lc20 \nlt20 \n";

// Unit circles at 0 and 1 on the x axis: the first keeps 60 .. 300 degrees
// (the crossings meet at 60 degrees), the second stays whole.
const std::vector<Curve> kPair{circle(0, 0, 1), circle(1, 0, 1)};

std::vector<std::string> judge(const std::vector<Curve>& stack, const std::string& records) {
    bool judged = false;
    std::vector<std::string> v = stackViolations(stack, kHeaders + records, &judged);
    EXPECT_TRUE(judged);
    return v;
}

TEST(CircleStackCheck, RightResultIsRight) {
    EXPECT_TRUE(judge(kPair, arc(kPair[0], 60, 300) + whole(kPair[1])).empty());
    // Split at 180 into two abutting pieces: the same set.
    EXPECT_TRUE(
        judge(kPair, arc(kPair[0], 60, 180) + arc(kPair[0], 180, 300) + whole(kPair[1])).empty());
    // Its tilt turns the parameter angles: -30 .. 210 from an axis at 90 degrees.
    const std::vector<Curve> tilted{circle(0, 0, 1, 90), circle(1, 0, 1)};
    EXPECT_TRUE(judge(tilted, arc(tilted[0], -30, 210) + whole(tilted[1])).empty());
}

TEST(CircleStackCheck, EndsWithinTheSearchPrecisionAreRight) {
    // 0.0005 degrees is 8.7e-6 along the unit circle, 7.6e-6 from the later
    // outline at a crossing of 60 degrees: within the band of 1.5e-5.
    EXPECT_TRUE(judge(kPair, arc(kPair[0], 60.0005, 299.9995) + whole(kPair[1])).empty());
    // 0.01 degrees is 1.5e-4 from the later outline: a fault.
    EXPECT_FALSE(judge(kPair, arc(kPair[0], 60.01, 300) + whole(kPair[1])).empty());
    EXPECT_FALSE(judge(kPair, arc(kPair[0], 59.99, 300) + whole(kPair[1])).empty());
}

TEST(CircleStackCheck, ReportsWrongSidesLostArcsAndStrays) {
    // The covered side kept.
    EXPECT_FALSE(judge(kPair, arc(kPair[0], -60, 60) + whole(kPair[1])).empty());
    // Not cut at all.
    EXPECT_FALSE(judge(kPair, whole(kPair[0]) + whole(kPair[1])).empty());
    // Lost: the later circle must stay whole.
    EXPECT_FALSE(judge(kPair, arc(kPair[0], 60, 300)).empty());
    // A piece of the later circle missing.
    EXPECT_FALSE(judge(kPair, arc(kPair[0], 60, 300) + arc(kPair[1], 0, 350)).empty());
    // Written twice.
    EXPECT_FALSE(
        judge(kPair, arc(kPair[0], 60, 300) + arc(kPair[0], 100, 200) + whole(kPair[1])).empty());
    // A record of no circle of the stack.
    EXPECT_FALSE(
        judge(kPair, arc(kPair[0], 60, 300) + whole(kPair[1]) + whole(circle(5, 5, 1))).empty());
    // Ends that read back equal are a closed curve.
    EXPECT_FALSE(
        judge(kPair, arc(kPair[0], 60, 300) + arc(kPair[0], 30, 30) + whole(kPair[1])).empty());
    // A circle written with another flatness.
    std::string flat = arc(kPair[0], 60, 300);
    flat.replace(flat.find("1.000000"), 8, "0.999999");
    EXPECT_FALSE(judge(kPair, flat + whole(kPair[1])).empty());
    // Something else after the headers.
    EXPECT_FALSE(stackViolations(kPair, kHeaders + arc(kPair[0], 60, 300) + "x\n" + whole(kPair[1]))
                     .empty());
}

TEST(CircleStackCheck, TheOverlapMarginIsWithinTheBand) {
    // Overlapping by 5e-6, less than the overlap test's margin: counted
    // apart, both whole, and every covered point within 5e-6 of the other
    // outline.
    const std::vector<Curve> margin{circle(0, 0, 10), circle(19.999995, 0, 10)};
    EXPECT_TRUE(judge(margin, whole(margin[0]) + whole(margin[1])).empty());
    // Overlapping by 1e-3, both whole: the covered arc lies up to 1e-3 deep.
    const std::vector<Curve> overlap{circle(0, 0, 10), circle(19.999, 0, 10)};
    EXPECT_FALSE(judge(overlap, whole(overlap[0]) + whole(overlap[1])).empty());
}

TEST(CircleStackCheck, LaterDiscsTogether) {
    // A unit circle under unit discs at 1 and at -0.5 on the x axis: the
    // first covers 60 degrees to either side of 0, the second acos(1/4) to
    // either side of 180, and the second circle loses acos(3/4) to either
    // side of 180 to the third.
    const std::vector<Curve> three{circle(0, 0, 1), circle(1, 0, 1), circle(-0.5, 0, 1)};
    const double degree = 180 / 3.14159265358979323846;
    const double a = std::acos(0.25) * degree;
    const double b = std::acos(0.75) * degree;
    EXPECT_TRUE(judge(three, arc(three[0], 60, 180 - a) + arc(three[0], 180 + a, 300) +
                                 arc(three[1], b - 180, 180 - b) + whole(three[2]))
                    .empty());
    // The second circle's arc under the third kept.
    EXPECT_FALSE(judge(three, arc(three[0], 60, 180 - a) + arc(three[0], 180 + a, 300) +
                                  whole(three[1]) + whole(three[2]))
                     .empty());
    // The first circle's arc under the third kept.
    EXPECT_FALSE(
        judge(three, arc(three[0], 60, 300) + arc(three[1], b - 180, 180 - b) + whole(three[2]))
            .empty());
}

TEST(CircleStackCheck, SameCentreAndRadiusIsNotJudged) {
    const std::vector<Curve> same{circle(0, 0, 1), circle(0, 0, 1, 45)};
    bool judged = true;
    EXPECT_TRUE(stackViolations(same, kHeaders + whole(same[1]), &judged).empty());
    EXPECT_FALSE(judged);
}

TEST(CircleStackCheck, TheProgramsOwnResultsAreRight) {
    // Laid through the overlap pass: pairs and a chain, crossing at many
    // angles, and a circle inside a later one.
    const std::vector<std::vector<Curve>> stacks = {
        kPair,
        {circle(0, 0, 10), circle(12, 3, 8)},
        {circle(0, 0, 5), circle(3, 4, 5), circle(-2, 1, 3), circle(0, -4, 2)},
        {circle(0, 0, 1, 30), circle(0.3, 0.1, 5)},
        {circle(1000, -1000, 100), circle(1090, -1010, 20, 200)},
    };
    for (const std::vector<Curve>& stack : stacks) {
        const LaidScene laid = layScene(stack, 0);
        EXPECT_TRUE(laid.violations.empty());
        EXPECT_EQ(laid.taken, static_cast<int>(stack.size()));
        EXPECT_EQ(stackViolations(stack, laid.output.workFile), std::vector<std::string>{})
            << laid.output.workFile;
    }
}

// ---------------------------------------------------------------- ellipses

Curve ellipse(double x, double y, double r, double flatness, double tilt) {
    Curve c = circle(x, y, r, tilt);
    c.flatness = flatness;
    return c;
}

std::string ellipseArc(const Curve& c, double start, double end) {
    char line[200];
    std::snprintf(line, sizeof line, "ci %.12f %.12f %.12f %.12f %.12f %.6f %.6f\n", c.x, c.y,
                  c.radius, start, end, c.flatness, c.tilt);
    return line;
}

// An ellipse of semi-axes 10 and 5 under a concentric circle of radius 6:
// 100 cos^2 t + 25 sin^2 t = 36 where sin^2 t = 64/75, so the ellipse keeps
// the parameter angles within t1 = asin(sqrt(64/75)) of 0 and of 180 degrees.
const std::vector<Curve> kUnderCircle{ellipse(0, 0, 10, 0.5, 0), circle(0, 0, 6)};
const double kT1 = std::asin(std::sqrt(64.0 / 75)) * 180 / 3.14159265358979323846;

TEST(EllipseStackCheck, RightResultIsRight) {
    const Curve& e = kUnderCircle[0];
    EXPECT_TRUE(judge(kUnderCircle, ellipseArc(e, -kT1, kT1) + ellipseArc(e, 180 - kT1, 180 + kT1) +
                                        whole(kUnderCircle[1]))
                    .empty());
    // Within the band: 1e-6 degrees of parameter angle is under 1.7e-7 along it.
    EXPECT_TRUE(judge(kUnderCircle, ellipseArc(e, -kT1 + 1e-6, kT1) +
                                        ellipseArc(e, 180 - kT1, 180 + kT1 - 1e-6) +
                                        whole(kUnderCircle[1]))
                    .empty());
}

TEST(EllipseStackCheck, ReportsWrongCuts) {
    const Curve& e = kUnderCircle[0];
    const std::string later = whole(kUnderCircle[1]);
    // An end 0.01 degrees off: 1.6e-3 along the ellipse, far outside the band.
    EXPECT_FALSE(judge(kUnderCircle, ellipseArc(e, -kT1 + 0.01, kT1) +
                                         ellipseArc(e, 180 - kT1, 180 + kT1) + later)
                     .empty());
    // The covered side kept.
    EXPECT_FALSE(judge(kUnderCircle, ellipseArc(e, kT1, 180 - kT1) + later).empty());
    // Not cut.
    EXPECT_FALSE(judge(kUnderCircle, ellipseArc(e, 0, 0) + later).empty());
    // One visible piece lost.
    EXPECT_FALSE(judge(kUnderCircle, ellipseArc(e, -kT1, kT1) + later).empty());
    // Written as a circle, or with another flatness.
    EXPECT_FALSE(judge(kUnderCircle, whole(e) + later).empty());
    Curve other = e;
    other.flatness = 0.4;
    EXPECT_FALSE(judge(kUnderCircle,
                       ellipseArc(other, -kT1, kT1) + ellipseArc(e, 180 - kT1, 180 + kT1) + later)
                     .empty());
    // Written twice.
    EXPECT_FALSE(judge(kUnderCircle, ellipseArc(e, -kT1, kT1) + ellipseArc(e, -1, 1) +
                                         ellipseArc(e, 180 - kT1, 180 + kT1) + later)
                     .empty());
}

TEST(EllipseStackCheck, TheProgramsOwnResultsAreRight) {
    const std::vector<std::vector<Curve>> stacks = {
        kUnderCircle,
        {circle(-8.69, -9.19, 4.6), ellipse(-6.67, 0.76, 6.2, 0.53, 60)},
        {ellipse(-2.934442802, -3.623735072, 10, 0.3, -78),
         ellipse(-0.623735072, -5.934442802, 10, 0.3, -12)},
        {ellipse(0, 0, 1, 0.57735026918962576, 0), ellipse(0.3, 0.2, 0.8, 0.57735026918962576, 60),
         circle(-0.5, 0.1, 0.4)},
    };
    for (const std::vector<Curve>& stack : stacks) {
        const LaidScene laid = layScene(stack, 0);
        EXPECT_TRUE(laid.violations.empty());
        bool judged = false;
        EXPECT_EQ(stackViolations(stack, laid.output.workFile, &judged), std::vector<std::string>{})
            << laid.output.workFile;
        EXPECT_TRUE(judged);
    }
}

// ---------------------------------------------------------------- table invariants

struct Tables {
    ArcTable before;
    ArcTable after;
    bool taken = true;
};

Tables overlappingPair() {
    Tables t;
    t.before.count = 1;
    t.before.put(0, kPair[0]);
    t.before.edit(0, [&](Curve& c) { c.end = 720; });
    t.after = t.before;
    t.after.setAngles(0, 60, 300);
    t.after.put(1, kPair[1]);
    t.after.edit(1, [&](Curve& c) { c.end = 720; });
    t.after.count = 2;
    return t;
}

std::vector<std::string> passViolations(const Tables& t) {
    std::vector<std::string> violations;
    PassChecks checks(violations);
    checks.afterPass(1, kPair[1], t.before, t.after, t.taken);
    checks.atEnd(t.after);
    return violations;
}

TEST(PassChecks, AcceptARightPass) { EXPECT_TRUE(passViolations(overlappingPair()).empty()); }

TEST(PassChecks, ReportEveryKindOfFault) {
    struct Fault {
        const char* name;
        void (*inject)(Tables&);
    };
    const Fault faults[] = {
        {"refused but changed", [](Tables& t) { t.taken = false; }},
        {"count too small", [](Tables& t) { t.after.count = 1; }},
        {"count too large", [](Tables& t) { t.after.count = 5; }},
        {"not stored whole", [](Tables& t) { t.after.edit(1, [&](Curve& c) { c.end = 360; }); }},
        {"stored elsewhere", [](Tables& t) { t.after.edit(1, [&](Curve& c) { c.x = 2; }); }},
        {"entry moved", [](Tables& t) { t.after.edit(0, [&](Curve& c) { c.x = 0.5; }); }},
        {"entry's radius changed",
         [](Tables& t) { t.after.edit(0, [&](Curve& c) { c.radius = 0.5; }); }},
        {"entry's tilt changed", [](Tables& t) { t.after.edit(0, [&](Curve& c) { c.tilt = 1; }); }},
        {"unhidden", [](Tables& t) { t.before.hidden[0] = true; }},
        {"current curve hidden", [](Tables& t) { t.after.hidden[1] = true; }},
        {"piece of nothing",
         [](Tables& t) {
             t.after.count = 3;
             t.after.put(2, kPair[1]);
             t.after.setAngles(2, 10, 20);
         }},
        {"arc end beyond 360", [](Tables& t) { t.after.edit(0, [&](Curve& c) { c.end = 361; }); }},
        {"arc start above its end",
         [](Tables& t) { t.after.edit(0, [&](Curve& c) { c.start = 301; }); }},
        {"arc start at -360",
         [](Tables& t) { t.after.edit(0, [&](Curve& c) { c.start = -360; }); }},
        {"NaN", [](Tables& t) { t.after.edit(0, [&](Curve& c) { c.start = std::nan(""); }); }},
    };
    for (const Fault& f : faults) {
        Tables t = overlappingPair();
        f.inject(t);
        EXPECT_FALSE(passViolations(t).empty()) << f.name;
    }
    // A piece hidden though its entry is not.
    Tables hiddenPiece = overlappingPair();
    hiddenPiece.after.count = 3;
    hiddenPiece.after.put(2, hiddenPiece.after.entry(0));
    hiddenPiece.after.hidden[2] = true;
    EXPECT_FALSE(passViolations(hiddenPiece).empty());
    // ... and with its entry hidden: right.
    hiddenPiece.after.hidden[0] = true;
    EXPECT_TRUE(passViolations(hiddenPiece).empty());
    // A removed entry (radius 0) and a piece copied from an entry are right.
    Tables removed = overlappingPair();
    removed.after.markRemoved(0);
    EXPECT_TRUE(passViolations(removed).empty());
    Tables split = overlappingPair();
    split.after.count = 3;
    split.after.put(2, split.after.entry(0));
    split.after.setAngles(2, 10, 20);
    EXPECT_TRUE(passViolations(split).empty());
}

TEST(PassChecks, ATakenCurveAfterARefusalIsAFault) {
    std::vector<std::string> violations;
    PassChecks checks(violations);
    Tables t = overlappingPair();
    checks.afterPass(1, kPair[1], t.before, t.before, false);
    EXPECT_TRUE(violations.empty());
    checks.afterPass(2, kPair[1], t.before, t.after, true);
    EXPECT_FALSE(violations.empty());
}

// ---------------------------------------------------------------- scenes

TEST(GeometryScene, EveryByteStringIsAValidScene) {
    std::uint8_t bytes[2 + 6 * 10];
    std::uint64_t state = 7;
    for (int round = 0; round < 2000; ++round) {
        for (std::uint8_t& b : bytes) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<std::uint8_t>(state >> 56);
        }
        const std::size_t size = static_cast<std::size_t>(round) % sizeof bytes;
        const GeometryScene scene = decodeScene(bytes, size);
        ASSERT_GE(scene.curves.size(), 2u);
        ASSERT_LE(scene.curves.size(), 6u);
        ASSERT_GE(scene.traceLevel, 0);
        ASSERT_LE(scene.traceLevel, 3);
        for (const Curve& c : scene.curves) {
            ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.tilt));
            ASSERT_GT(c.radius, 0);
            ASSERT_LE(c.radius, scene.largestRadius);
            ASSERT_GT(c.flatness, 0);
            ASSERT_LE(c.flatness, 1);
            ASSERT_EQ(c.start, c.end);
            if (!scene.ellipsesAllowed) {
                ASSERT_EQ(c.flatness, 1);
            }
        }
    }
}

TEST(GeometryScene, PlacementsRelativeToTheReference) {
    // Size e = 2 (largest radius 10), no origin, circles; 3 curves, level 0.
    const std::uint8_t bytes[] = {
        2,
        1,
        // free: radius word 0xFFFF (10), centre at the middle of the range (0, 0)
        0,
        0xFF,
        0xFF,
        0x80,
        0x00,
        0x80,
        0x00,
        0,
        0,
        0,
        // concentric with curve 0, its radius
        5,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        // touching curve 0 from outside (first number below one half),
        // fine 128: no offset
        6 + 8 * 1,
        0xFF,
        0xFF,
        0x00,
        0x00,
        0x40,
        0x00,
        0,
        0,
        128,
    };
    const GeometryScene scene = decodeScene(bytes, sizeof bytes);
    ASSERT_EQ(scene.curves.size(), 3u);
    EXPECT_EQ(scene.largestRadius, 10);
    const Curve& a = scene.curves[0];
    const Curve& b = scene.curves[1];
    const Curve& c = scene.curves[2];
    EXPECT_EQ(a.radius, 10);
    EXPECT_NEAR(a.x, 0, 1e-3);
    EXPECT_NEAR(a.y, 0, 1e-3);
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(b.y, a.y);
    EXPECT_EQ(b.radius, a.radius);
    // Reference (8 / 8) mod 2 = 1, the concentric circle: 20 apart, a
    // quarter turn up.
    EXPECT_NEAR(std::hypot(c.x - b.x, c.y - b.y), 20, 1e-9);
    EXPECT_NEAR(c.x, b.x, 1e-3);
    EXPECT_GT(c.y, b.y);
}

}  // namespace
}  // namespace discveil::fuzz
