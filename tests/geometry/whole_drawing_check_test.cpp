// The arcs that the whole-drawing mode writes for a large site plan, judged
// on a sample of its trees against the closed-form visible set: each tree's
// outline minus the discs of the later trees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "analytic.h"
#include "stack_check.h"

namespace geomcheck {
namespace {

#ifdef NDEBUG
constexpr int kTrees = 20000;
#else
constexpr int kTrees = 3000;  // sanitizer and debug builds
#endif

std::string keyOf(double x, double y, double r) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.12f %.12f %.12f", x, y, r);
    return buffer;
}

TEST(WholeDrawingGeometry, ASampleOfTreesShowsExactlyWhatTheLaterTreesLeaveVisible) {
    // Trees of radius 3 to 8 with about three neighbours each.
    Random random(40000);
    const double side = std::sqrt(kTrees * 3.14159 * 125.2 / 3);
    std::vector<Circle> trees;
    for (int k = 0; k < kTrees; ++k) {
        const double x = random.uniform(0, side);
        const double y = random.uniform(0, side);
        trees.push_back(Circle{x, y, random.uniform(3, 8)});
    }
    const StackInput input = makeStackInput(trees, 3);
    discveil::Settings settings;
    settings.wholeDrawing = true;
    const std::string work = discveil::runInMemory(input.text, settings).workFile;

    std::map<std::string, int> treeOfKey;
    for (std::size_t k = 0; k < input.circles.size(); ++k) {
        const Circle& c = input.circles[k];
        treeOfKey.emplace(keyOf(c.x, c.y, c.r), static_cast<int>(k));
    }
    // The writer's records, after its headers, each as an arc of its tree.
    std::vector<ArcSet> written(input.circles.size());
    const ProgramResult result = parseResult(work, {});
    ASSERT_EQ(result.refused, 0);
    std::size_t at = work.find("lt20 \n");
    ASSERT_NE(at, std::string::npos);
    std::size_t records = 0;
    for (const WrittenArc& arc : result.arcs) {
        // parseResult matched no circle (none given); find the record's tree.
        at = work.find("ci ", at);
        const std::size_t end = work.find('\n', at);
        const std::string line = work.substr(at, end - at);
        at = end;
        double x = 0, y = 0, r = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "ci %lf %lf %lf", &x, &y, &r), 3) << line;
        const auto it = treeOfKey.find(keyOf(x, y, r));
        ASSERT_NE(it, treeOfKey.end()) << "a record of no tree: " << line;
        const std::pair<Real, Real> span = arc.radians();
        written[static_cast<std::size_t>(it->second)].addArc(span.first, span.second);
        ++records;
    }
    EXPECT_GT(records, input.circles.size());

    int checked = 0;
    int cut = 0;
    for (std::size_t k = 0; k < input.circles.size(); k += 7) {
        const Circle& c = input.circles[k];
        std::vector<Circle> stack{c};
        for (std::size_t j = k + 1; j < input.circles.size(); ++j) {
            const Circle& later = input.circles[j];
            if (std::hypot(later.x - c.x, later.y - c.y) < c.r + later.r) stack.push_back(later);
        }
        const ArcSet expected = visibleArc(stack, 0);
        const ArcSet difference = written[k].symmetricDifference(expected);
        Real worst = 0;
        for (const Real length : difference.componentLengths()) {
            worst = std::max(worst, length * static_cast<Real>(c.r));
        }
        EXPECT_LE(worst, kTolerance) << "tree " << k << " at (" << c.x << ", " << c.y << ") r "
                                     << c.r << ", " << stack.size() - 1 << " later discs meet it";
        ++checked;
        if (!expected.isWhole()) ++cut;
    }
    EXPECT_GT(cut, checked / 3) << "too few sampled trees are cut to mean much";
}

}  // namespace
}  // namespace geomcheck
