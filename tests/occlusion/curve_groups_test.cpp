// Groups of curves that never interact: every pair the pass may find not
// apart ends in one group, pairs that cannot meet only through a chain, and
// the groups are spread over tables by weight.
#include "occlusion/curve_groups.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "test_curves.h"

namespace discveil {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(MayMeet, FollowsTheApartTestOfTheCurveAndOfItsRemovedEntries) {
    const struct {
        Curve current, earlier;
        bool meet;
        const char* why;
    } cases[] = {
        {curve(0, 0, 5), curve(12, 0, 5), false, "far apart"},
        {curve(0, 0, 5), curve(10, 0, 5), false, "touching: apart on equality"},
        {curve(0, 0, 5), curve(9.99999, 0, 5), false, "closer than the margin: still apart"},
        {curve(0, 0, 5), curve(9.9999, 0, 5), true, "beyond the margin: crossing"},
        {curve(0, 0, 5), curve(1, 0, 1), true, "inside"},
        {curve(0, 0, 1), curve(1, 0, 5), true, "enclosing"},
        {curve(0, 0, 5), curve(0, 10.9, 4, 1.5, 90), true, "flatness above 1: reach 6"},
        {curve(0, 0, 5), curve(0, 10.9, 4, 0.5, 90), false, "flatness below 1: reach 4"},
        // Radius -3 reaches less than nothing; its entries, once removed
        // (radius 0), reach the current curve's own 5.
        {curve(0, 0, 5), curve(3, 0, -3), true, "a removed entry of a negative radius"},
        {curve(0, 0, 5), curve(7, 0, -3), false, "a negative radius apart even removed"},
        {curve(kNaN, 0, 5), curve(1000, 0, 1), true, "a centre not a number"},
        {curve(0, 0, 5), curve(1000, kNaN, 1), true, "an earlier centre not a number"},
        {curve(0, 0, kInf), curve(1000, 0, 1), true, "an infinite radius"},
        // The squared distance overflows: infinitely far, apart even from that.
        {curve(0, 0, kInf), curve(1e300, 0, 1), false, "an infinite radius infinitely far"},
        {curve(0, 0, 5), curve(1000, 0, 1, kInf), true, "an infinite flatness"},
        {curve(0, 0, 5), curve(kInf, 0, 1), false, "an infinite centre is infinitely far"},
    };
    for (const auto& c : cases) EXPECT_EQ(mayMeet(c.current, c.earlier), c.meet) << c.why;
}

CurveStore storeOf(const std::vector<Curve>& curves) {
    CurveStore store;
    for (const Curve& c : curves) store.add(c);
    return store;
}

// The groups by comparing every pair, each curve with the earlier ones.
CurveGroups everyPair(const std::vector<Curve>& curves) {
    const int n = static_cast<int>(curves.size());
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int k) {
        while (parent[k] != k) k = parent[k];
        return k;
    };
    std::vector<std::int32_t> pairs(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j < k; ++j) {
            if (!mayMeet(curves[k], curves[j])) continue;
            ++pairs[k];
            const int a = root(k), b = root(j);
            parent[std::max(a, b)] = std::min(a, b);
        }
    }
    CurveGroups groups;
    groups.first.resize(static_cast<std::size_t>(n));
    groups.weight.assign(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < n; ++k) {
        groups.first[k] = root(k);
        groups.weight[groups.first[k]] += 1 + pairs[k];
    }
    return groups;
}

// Clusters of a few curves, some crossing, some apart, now and then a
// curve of non-finite, negative or huge values.
std::vector<Curve> randomDrawing(std::mt19937& random, int count) {
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    std::vector<Curve> curves;
    for (int k = 0; k < count; ++k) {
        const double cx = 100 * static_cast<int>(random() % 6);
        const double cy = 100 * static_cast<int>(random() % 6);
        Curve c = curve(cx + uniform(-30, 30), cy + uniform(-30, 30), uniform(0.5, 12),
                        random() % 3 == 0 ? uniform(0.2, 2.5) : 1, uniform(-180, 180));
        switch (random() % 40) {
            case 0:
                c.x = kNaN;
                break;
            case 1:
                c.radius = -c.radius;
                break;
            case 2:
                c.radius = kInf;
                break;
            case 3:
                c.y = 1e200;
                break;
            case 4:
                c.radius = 1e-9;
                break;
            default:
                break;
        }
        curves.push_back(c);
    }
    return curves;
}

TEST(CurveGroups, EqualTheGroupsOfComparingEveryPair) {
    std::mt19937 random(20);
    int shared = 0, alone = 0;
    for (int round = 0; round < 300; ++round) {
        const std::vector<Curve> curves = randomDrawing(random, 1 + round % 60);
        const CurveGroups got = groupCurves(storeOf(curves));
        const CurveGroups expected = everyPair(curves);
        ASSERT_EQ(got.first, expected.first) << "round " << round;
        ASSERT_EQ(got.weight, expected.weight) << "round " << round;
        for (int k = 0; k < got.count(); ++k) (got.alone(k) ? alone : shared) += 1;
    }
    EXPECT_GT(alone, 1000) << "too few curves alone to mean much";
    EXPECT_GT(shared, 1000) << "too few curves in groups to mean much";
}

TEST(CurveGroups, JoinThroughAChainAndKeepTheFirstCurveOfEach) {
    // 0 and 2 do not meet, but both meet 3; 1 and 4 stand alone; 5 meets 4.
    const std::vector<Curve> curves = {curve(0, 0, 2),  curve(100, 0, 1), curve(6, 0, 2),
                                       curve(3, 0, 2),  curve(200, 0, 1), curve(201, 0, 1),
                                       curve(300, 0, 1)};
    const CurveGroups g = groupCurves(storeOf(curves));
    EXPECT_EQ(g.first, (std::vector<std::int32_t>{0, 1, 0, 0, 4, 4, 6}));
    // Weights: curves plus pairs: {0, 2, 3} with pairs (3, 0) and (3, 2);
    // {4, 5} with one pair.
    EXPECT_EQ(g.weight, (std::vector<std::int32_t>{5, 1, 0, 0, 3, 0, 1}));
    EXPECT_TRUE(g.alone(1));
    EXPECT_TRUE(g.alone(6));
    EXPECT_FALSE(g.alone(2));
}

// Groups given by their first curves and weights, every other curve alone.
CurveGroups groupsOf(int count, const std::vector<std::pair<int, int>>& members,
                     const std::vector<std::pair<int, std::int32_t>>& weights) {
    CurveGroups g;
    g.first.resize(static_cast<std::size_t>(count));
    std::iota(g.first.begin(), g.first.end(), 0);
    g.weight.assign(static_cast<std::size_t>(count), 1);
    for (const auto& [curve, first] : members) {
        g.first[curve] = first;
        g.weight[curve] = 0;
    }
    for (const auto& [first, weight] : weights) g.weight[first] = weight;
    return g;
}

TEST(SpreadGroups, GivesTheHeaviestGroupFirstToTheLeastLoadedTable) {
    // Groups first at 0 (weight 7), 2 (5), 4 (4), 6 (3), 8 (3), each with
    // the next curve; 10 and 11 alone. Two tables: 7 -> 0; 5 -> 1; 4 -> 1
    // (5 < 7, now 9); 3 (first 6) -> 0 (7 < 9, now 10); 3 (first 8) -> 1.
    const CurveGroups g = groupsOf(12, {{1, 0}, {3, 2}, {5, 4}, {7, 6}, {9, 8}},
                                   {{0, 7}, {2, 5}, {4, 4}, {6, 3}, {8, 3}});
    const std::uint8_t none = kNoTable;
    EXPECT_EQ(spreadGroups(g, 2),
              (std::vector<std::uint8_t>{0, 0, 1, 1, 1, 1, 0, 0, 1, 1, none, none}));
    EXPECT_EQ(spreadGroups(g, 1),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, none, none}));
    // Five tables for five groups: one each, heaviest to table 0; the
    // tie of weight 3 in drawing order.
    EXPECT_EQ(spreadGroups(g, 5),
              (std::vector<std::uint8_t>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, none, none}));
    EXPECT_EQ(tablesFilled(g, 8), 5) << "no more tables than groups";
    EXPECT_EQ(tablesFilled(g, 3), 3);
    EXPECT_EQ(tablesFilled(groupsOf(3, {}, {}), 4), 0) << "every curve alone: no table";
}

}  // namespace
}  // namespace discveil
