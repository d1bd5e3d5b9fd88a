// The index of the curves a new curve may reach, judged by the apart test
// written out here on its own: every stored curve that the test does not put
// apart from the query must be found, in ascending order.
#include "occlusion/reach_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace discveil {
namespace {

// The overlap pass's apart test: the centres lie at least the sum of the
// larger semi-axes apart (flatness times radius for a flatness above 1),
// with a margin added to the distance: 1e-5, or 1e-5 of the pair's size
// below size 1.
double larger(const Curve& c) { return c.flatness > 1 ? c.flatness * c.radius : c.radius; }
bool apart(const Curve& current, const Curve& stored) {
    const double dx = stored.x - current.x;
    const double dy = stored.y - current.y;
    const double size = std::max(larger(current), larger(stored));
    const double margin = size > 0 && size < 1 ? 0.00001 * size : 0.00001;
    return std::sqrt(dx * dx + dy * dy) + margin >= larger(current) + larger(stored);
}

Curve circle(double x, double y, double r) { return Curve{x, y, r, 1, 0, 0, 720}; }

// An index over a growing table that the test fills by hand.
class Indexed {
  public:
    Indexed() { table_.allowGrowth(); }
    void add(int k, const Curve& c) {
        ASSERT_TRUE(table_.makeRoomFor(k));
        table_.put(k, c);
        table_.count = k + 1;
        index_.add(k);
    }
    void reachable(const Curve& query, std::vector<int>& found) const {
        index_.reachable(query, found);
    }
    long slotsLookedAt() const { return index_.slotsLookedAt(); }

  private:
    ArcTable table_;
    ReachIndex index_{table_};
};

// Checks one query against every stored curve; returns how many were found.
std::size_t checkQuery(const Indexed& index, const std::vector<Curve>& stored, const Curve& query,
                       const char* why) {
    std::vector<int> found;
    index.reachable(query, found);
    for (std::size_t k = 1; k < found.size(); ++k) {
        EXPECT_LT(found[k - 1], found[k]) << why << ": ascending, each once";
    }
    std::vector<bool> isFound(stored.size(), false);
    for (int k : found) {
        EXPECT_GE(k, 0) << why;
        EXPECT_LT(k, static_cast<int>(stored.size())) << why;
        if (k >= 0 && k < static_cast<int>(stored.size()))
            isFound[static_cast<std::size_t>(k)] = true;
    }
    for (std::size_t k = 0; k < stored.size(); ++k) {
        if (!apart(query, stored[k])) {
            EXPECT_TRUE(isFound[k])
                << why << ": entry " << k << " (" << stored[k].x << ", " << stored[k].y << ") r "
                << stored[k].radius << " not apart from (" << query.x << ", " << query.y << ") r "
                << query.radius;
        }
    }
    return found.size();
}

TEST(ReachIndex, FindsEveryCurveThatIsNotApartOnASiteOfMixedSizes) {
    std::mt19937_64 random(20);
    std::uniform_real_distribution<double> position(-500, 500);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Curve> stored;
    Indexed index;
    for (int k = 0; k < 3000; ++k) {
        // Mostly trees, now and then a large ring or a dot.
        const double u = unit(random);
        const double r = u < 0.9    ? 3 + 5 * unit(random)
                         : u < 0.97 ? 50 + 200 * unit(random)
                                    : 1e-3 * unit(random);
        Curve c = circle(position(random), position(random), r);
        // Now and then a tall ellipse, reaching flatness times its radius.
        if (k % 11 == 0) c.flatness = 1 + 3 * unit(random);
        if (k % 7 == 0) checkQuery(index, stored, c, "while growing");
        index.add(k, c);
        stored.push_back(c);
    }
    for (int k = 0; k < 500; ++k) {
        checkQuery(index, stored, circle(position(random), position(random), 20 * unit(random)),
                   "random query");
    }
}

TEST(ReachIndex, FindsPairsRightAtTheMarginAndAcrossCellEdges) {
    // Two circles of radius 10 are apart at a centre distance of 20 and
    // 19.999995; not at 19.9999. Cells of the radius-10 level are 32 wide:
    // centres around multiples of 32 sit on cell edges.
    const struct {
        double storedX, queryX, queryY;
        bool notApart;
    } cases[] = {
        {32, 12.0001, 0, true},   {32, 12, 0, false},       {32, 12.000005, 0, false},
        {-0.0, 19.9999, 0, true}, {64, 44.0001, 0, true},   {31.99999, 51.99, 0, true},
        {0, 14.14, 14.14, true},  {0, 14.15, 14.15, false},
    };
    for (const auto& c : cases) {
        Indexed index;
        const std::vector<Curve> stored{circle(c.storedX, 0, 10)};
        index.add(0, stored[0]);
        const Curve query = circle(c.queryX, c.queryY, 10);
        EXPECT_EQ(!apart(query, stored[0]), c.notApart) << "the case itself: " << c.queryX;
        checkQuery(index, stored, query, "margin");
    }
}

TEST(ReachIndex, CurvesTheArithmeticNeverPutsApartAreAlwaysFound) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Curve> stored{circle(0, 0, 1),       circle(nan, 0, 1),    circle(0, inf, 1),
                              circle(1e6, 1e6, nan), circle(5e6, 0, inf),  circle(1e13, 0, 1),
                              circle(0, -3e12, 1),   circle(1e6, 0, 5e12), circle(50, 50, -4),
                              circle(2e6, 2e6, 0)};
    Indexed index;
    for (std::size_t k = 0; k < stored.size(); ++k) index.add(static_cast<int>(k), stored[k]);
    const Curve queries[] = {circle(0, 0, 1),      circle(1e6, 1e6, 1),  circle(nan, 0, 1),
                             circle(0, 0, inf),    circle(0, 0, nan),    circle(-inf, 0, 1),
                             circle(1e13, 0, 2),   circle(50, 52, 10),   circle(2e6, 2e6, 1e-9),
                             circle(0, 0, -1e300), circle(3e12, 0, 3e12)};
    for (const Curve& q : queries) checkQuery(index, stored, q, "odd numbers");

    std::vector<int> found;
    index.reachable(circle(nan, 0, 1), found);
    EXPECT_EQ(found.size(), stored.size()) << "a query that is not finite reaches everything";
}

TEST(ReachIndex, LooksAtNeighboursOnlyOnALargeSheet) {
    // Trees 20 apart on a grid: a query of radius 8 can reach only the few
    // around it. An index returning far more is no index.
    std::vector<Curve> stored;
    Indexed index;
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 100; ++j) {
            const Curve c = circle(20.0 * i, 20.0 * j, 8);
            index.add(static_cast<int>(stored.size()), c);
            stored.push_back(c);
        }
    }
    std::size_t most = 0;
    for (int k = 0; k < 200; ++k) {
        const Curve q = circle(7.3 * k, 1993 - 9.1 * k, 8);
        most = std::max(most, checkQuery(index, stored, q, "sheet"));
    }
    EXPECT_LE(most, 40u);
    // One large circle over the sheet reaches many, but is answered too.
    EXPECT_GT(checkQuery(index, stored, circle(1000, 1000, 400), "large"), 1000u);
}

TEST(ReachIndex, AQueryLooksAtTheCellsAroundItNotTheWholeTable) {
    // Trees of radius 5 on a sheet, and one of radius 8 at a coarser level
    // of a single cell: a query's square there spans more cells than that
    // level has, which must not make it sweep the table of 10,000 cells.
    Indexed index;
    int k = 0;
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 100; ++j) index.add(k++, circle(20.0 * i, 20.0 * j, 5));
    }
    index.add(k++, circle(1000, 1000, 8));
    std::vector<int> found;
    const long before = index.slotsLookedAt();
    const int queries = 1000;
    for (int q = 0; q < queries; ++q) index.reachable(circle(1.9 * q, 1.7 * q, 5), found);
    const long perQuery = (index.slotsLookedAt() - before) / queries;
    EXPECT_LT(perQuery, 200) << "slots looked at per query";
}

TEST(ReachIndex, OfAStoresCurvesFindsWhatTheIndexOfATableOfThemFinds) {
    // Entry k of the table is curve k of the store: the same lists, with
    // curves out of the grid and not finite among them.
    std::mt19937_64 random(21);
    std::uniform_real_distribution<double> position(-300, 300);
    std::uniform_real_distribution<double> unit(0, 1);
    const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), 1e15, -4};
    CurveStore store;
    ReachIndex ofStore(store);
    Indexed ofTable;
    std::vector<int> fromStore, fromTable;
    long found = 0;
    for (int k = 0; k < 2000; ++k) {
        Curve c = circle(position(random), position(random), 1 + 9 * unit(random));
        if (k % 5 == 0) c.flatness = 0.3 + 2 * unit(random);
        if (k % 97 == 0) c.radius = odd[k / 97 % 4];
        if (k % 89 == 0) c.x = odd[k / 89 % 3];
        ofStore.reachable(c, fromStore);
        ofTable.reachable(c, fromTable);
        ASSERT_EQ(fromStore, fromTable) << "curve " << k;
        found += static_cast<long>(fromStore.size());
        store.add(c);
        ofStore.add(k);
        ofTable.add(k, c);
    }
    EXPECT_GT(found, 2000) << "too few found to mean much";
}

}  // namespace
}  // namespace discveil
