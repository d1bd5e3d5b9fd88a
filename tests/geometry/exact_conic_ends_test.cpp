// Where a pair with an ellipse is cut at computed crossings (the retry, or
// the check replacing a plainly wrong outcome), every written end lies on
// the later curve to within 1e-9 of the pair's size, at every drawing size;
// the crossings come from the long double conic reference (conic.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "conic.h"
#include "ellipse_check.h"

namespace geomcheck {
namespace {

// The distance along the stored curve, in drawing units, from parameter
// angle t (radians) to the nearest root of the later curve's conic.
Real offTheNearestRoot(const Curve& stored, const Curve& later, Real t) {
    Real nearest = 1e300L;
    for (const ConicRoot& root : conicRoots(stored, later).roots) {
        nearest = std::min(nearest, std::fabs(angleDifference(t, root.t)));
    }
    return nearest * std::max(stored.r, stored.r * stored.flat);
}

TEST(ExactConicEnds, RetriedAndReplacedEndsLieOnTheLaterCurve) {
    Random random(1919);
    int cut = 0;
    for (double size : {1e-3, 1e-1, 10.0, 1e3, 1e6}) {
        for (int n = 0; n < 300; ++n) {
            auto draw = [&](double r) {
                const bool ellipse = random.uniform() < 0.7;
                const double flat = ellipse ? random.uniform(0.3, 2.5) : 1;
                return Curve{size * random.uniform(-1, 1), size * random.uniform(-1, 1),
                             size * r / std::max(1.0, flat), flat,
                             ellipse ? random.uniform(0, 180) : 0};
            };
            const Curve stored = draw(random.uniform(0.3, 1));
            const Curve later = draw(random.uniform(0.3, 1));
            if (stored.flat == 1 && later.flat == 1) continue;
            const CurveInput input = makeCurveInput({stored, later});
            const ProgramResult result = runCurves(input, kChecked, 1);
            const bool exact = result.standardOutput.find(" conic(") != std::string::npos;
            if (!exact) continue;
            ++cut;
            const Curve& s = input.curves[0];
            const Curve& l = input.curves[1];
            const Real size1 = std::max({s.r, s.r * s.flat, l.r, l.r * l.flat});
            for (const WrittenArc& arc : result.arcs) {
                if (arc.circle != 0 || arc.whole) continue;
                const auto [a, b] = arc.radians();
                for (Real end : {a, b}) {
                    // 12 decimals of a degree are 1.7e-14 radian.
                    EXPECT_LT(static_cast<double>(offTheNearestRoot(s, l, end)),
                              static_cast<double>(1e-9L * size1 + 2e-14L * size1))
                        << input.text;
                }
            }
        }
    }
    EXPECT_GT(cut, 100) << "pairs cut at computed crossings";
}

}  // namespace
}  // namespace geomcheck
