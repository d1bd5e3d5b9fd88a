// The reach index against Boost.Geometry's R-tree on the pass's own workload:
// for each curve of a whole drawing, in file order, find the stored curves
// it may reach, then store it. Prints the time per curve and the count of
// entries found (both must find the same pairs not apart).
//
//   build/bench/bench/reach_index_compare [CURVES...]
#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "occlusion/reach_index.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Value = std::pair<Box, int>;

// Trees of radius 3 to 8, about three neighbours each; one in fifty a ring
// of radius 20 to 60 (a roundabout, a pond).
std::vector<discveil::Curve> sitePlan(int count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    const double side = std::sqrt(count * 3.14159 * 125.2 / 3);
    std::vector<discveil::Curve> curves;
    for (int k = 0; k < count; ++k) {
        const double r = unit(random) < 0.02 ? 20 + 40 * unit(random) : 3 + 5 * unit(random);
        curves.push_back(
            discveil::Curve{side * unit(random), side * unit(random), r, 1, 0, 0, 720});
    }
    return curves;
}

Box reachBox(const discveil::Curve& c) {
    const double r = c.radius > 0 ? c.radius : 0;
    return Box(Point(c.x - r, c.y - r), Point(c.x + r, c.y + r));
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

template <typename Run>
double best(int rounds, Run run) {
    double fastest = 1e300;
    for (int k = 0; k < rounds; ++k) fastest = std::min(fastest, run());
    return fastest;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes{2500, 10000, 40000, 160000};
    if (argc > 1) sizes.clear();
    for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
    std::printf("%8s %14s %14s %12s %12s\n", "curves", "grid us/curve", "rtree us/curve",
                "grid found", "rtree found");
    for (const int n : sizes) {
        const std::vector<discveil::Curve> curves = sitePlan(n);
        long gridFound = 0;
        long treeFound = 0;
        const double grid = best(5, [&] {
            const auto start = std::chrono::steady_clock::now();
            // The grid indexes a table's entries: the curves go into one too.
            discveil::ArcTable table;
            table.allowGrowth();
            discveil::ReachIndex index(table);
            std::vector<int> found;
            gridFound = 0;
            for (int k = 0; k < n; ++k) {
                index.reachable(curves[static_cast<std::size_t>(k)], found);
                gridFound += static_cast<long>(found.size());
                table.makeRoomFor(k);
                table.put(k, curves[static_cast<std::size_t>(k)]);
                table.count = k + 1;
                index.add(k);
            }
            return seconds(start);
        });
        const double tree = best(5, [&] {
            const auto start = std::chrono::steady_clock::now();
            bgi::rtree<Value, bgi::quadratic<16>> rtree;
            std::vector<Value> hits;
            std::vector<int> found;
            treeFound = 0;
            for (int k = 0; k < n; ++k) {
                const discveil::Curve& c = curves[static_cast<std::size_t>(k)];
                hits.clear();
                found.clear();
                rtree.query(bgi::intersects(reachBox(c)), std::back_inserter(hits));
                for (const Value& v : hits) found.push_back(v.second);
                std::sort(found.begin(), found.end());  // the pass compares in table order
                treeFound += static_cast<long>(found.size());
                rtree.insert(Value(reachBox(c), k));
            }
            return seconds(start);
        });
        std::printf("%8d %14.3f %14.3f %12ld %12ld\n", n, grid * 1e6 / n, tree * 1e6 / n, gridFound,
                    treeFound);
    }
    return 0;
}
