// A whole drawing laid in groups on worker threads against one table laid
// on one thread: the same entries in the same order, and the same bytes
// written, for any number of threads, at every trace level and switch.
#include "pass/grouped_lay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "drawings.h"
#include "occlusion/overlap_pass.h"
#include "pass/whole_pass.h"

namespace discveil {
namespace {

#ifdef NDEBUG
// Multiplies curve and round counts in the larger tests, so a build with assertions does a quarter
// of the work: the first site plan has 2500 trees there and 10000 with NDEBUG.
constexpr int kScale = 4;
#else
constexpr int kScale = 1;  // sanitizer and debug builds
#endif

// The thread counts compared with one thread: two, three, more than the
// groups of small drawings, and the machine's (0).
constexpr int kThreadCounts[] = {2, 3, 8, 0};

// A copied-out table entry, the common form in which a grouped lay and a single table can be
// compared position by position.
struct Entry {
    Curve curve;
    bool hidden;
};

// Bit for bit, so that a NaN equals itself (field by field: not the padding).
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// Compares the listed fields only, so a field added to Curve has to be added here or a difference
// in it goes unnoticed.
bool sameEntry(const Entry& a, const Entry& b) {
    const Curve& p = a.curve;
    const Curve& q = b.curve;
    return sameBits(p.x, q.x) && sameBits(p.y, q.y) && sameBits(p.radius, q.radius) &&
           sameBits(p.flatness, q.flatness) && sameBits(p.tilt, q.tilt) &&
           sameBits(p.start, q.start) && sameBits(p.end, q.end) &&
           p.attributeSet == q.attributeSet && a.hidden == b.hidden;
}

std::vector<Entry> entriesOf(const GroupedLay& laid) {
    // Keeps the order in which forEachEntry visits the entries, since that order is itself
    // compared with the single table's.
    std::vector<Entry> entries;
    laid.forEachEntry([&](const Curve& e, bool hidden) { entries.push_back({e, hidden}); });
    return entries;
}

// The one table of the drawing: every curve laid by one pass, in order.
std::vector<Entry> oneTable(const DrawingCurves& curves) {
    // The expected result comes from the pass run directly, without GroupedLay. Level 0 and the
    // null sinks discard its output, leaving the table as the only result.
    ArcTable table;
    NullSink none;
    Trace quiet(0, {none, none});
    EngineChoices choices;
    OverlapPass pass(table, choices, none, quiet, Intake::WholeDrawing);
    for (int k = 0; k < curves.count(); ++k) {
        // The record has the same constant values as in curvesOf, so both sides start from equal
        // input.
        pass.lay(curves.store().shape(k), CircleRecord{0, 0, false});
    }
    std::vector<Entry> entries;
    for (int i = 0; i < table.count; ++i) entries.push_back({table.entry(i), table.hidden[i]});
    return entries;
}

DrawingCurves curvesOf(const drawings::Drawing& drawing) {
    DrawingCurves curves;
    for (const drawings::DrawnCurve& c : drawing.curves) {
        curves.lay(Curve{c.x, c.y, c.radius, c.flatness, c.tilt}, CircleRecord{0, 0, false});
    }
    return curves;
}

// `most` takes the most tables laid.
void checkSameEntries(const DrawingCurves& curves, int leastTables, const char* what,
                      int* most = nullptr) {
    // Computed once, because the single-table result does not depend on the thread count.
    const std::vector<Entry> expected = oneTable(curves);
    for (const int threads : kThreadCounts) {
        const GroupedLay laid(curves, threadsToUse(threads), EngineChoices());
        // The lower bound applies only where enough threads are asked for: with leastTables 3, the
        // run on two threads skips it, while those on three and eight must lay at least three
        // tables.
        if (threadsToUse(threads) >= leastTables) {
            EXPECT_GE(laid.tables(), leastTables) << what << ": the threads were not used";
        }
        EXPECT_LE(laid.tables(), threadsToUse(threads)) << what;
        if (most) *most = std::max(*most, laid.tables());
        const std::vector<Entry> got = entriesOf(laid);
        // The sizes are asserted before the loop because it indexes expected with positions of
        // got. A failed ASSERT leaves this helper only, so the calling test carries on with its
        // next drawing.
        ASSERT_EQ(laid.entries(), static_cast<int>(expected.size())) << what;
        ASSERT_EQ(got.size(), expected.size()) << what << ", " << threads << " threads";
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_TRUE(sameEntry(got[i], expected[i]))
                << what << ", " << threads << " threads: entry " << i << " of " << got.size();
        }
    }
}

TEST(GroupedLay, HoldsTheOneTablesEntriesInItsOrder) {
    checkSameEntries(curvesOf(drawings::sitePlan(2500 * kScale, 11)), 3, "site plan");
    checkSameEntries(curvesOf(drawings::pipingPlan(100 * kScale, 12)), 3, "piping plan");
    checkSameEntries(curvesOf(drawings::isometric(1000 * kScale, 13)), 3, "isometric ellipses");
}

// Stacks of crossing circles, ellipses (flatness above 1 too) and nearly
// coincident curves in a few clusters, now and then a curve of non-finite,
// negative or huge values, which meets every other curve.
DrawingCurves randomClusters(std::mt19937& random, int count) {
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    DrawingCurves curves;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int k = 0; k < count; ++k) {
        // Centres lie at 0, 60, 120, 180 or 240. Ordinary circles of neighbouring clusters cannot
        // touch: 60 less two offsets of 15 and two radii of 12 leaves a gap of 6, which lets
        // separate groups form.
        const double cx = 60 * static_cast<int>(random() % 5);
        // Braced initialisation evaluates left to right, so the random draws are taken in a fixed
        // order.
        Curve c{cx + uniform(-15, 15), uniform(-15, 15), uniform(1, 12), 1, 0};
        if (random() % 2 == 0) {
            c.flatness = uniform(0.2, 1.6);
            c.tilt = uniform(-180, 180);
        }
        // Four of the sixty outcomes spoil one field, so about one curve in fifteen is odd.
        switch (random() % 60) {
            case 0:
                c.y = nan;
                break;
            case 1:
                c.radius = inf;
                break;
            case 2:
                c.radius = -c.radius;
                break;
            case 3:
                // Finite, but its square overflows to infinity.
                c.x = 1e300;
                break;
            default:
                break;
        }
        curves.lay(c, CircleRecord{0, 0, false});
    }
    return curves;
}

TEST(GroupedLay, HoldsTheOneTablesEntriesForRandomClusters) {
    std::mt19937 random(77);
    const int rounds = 60 * kScale;
    // Counts the rounds in which some thread count gave two or more tables. Without it the test
    // could pass with every drawing laid in a single table, comparing nothing of the grouping.
    int onThreads = 0;
    for (int round = 0; round < rounds; ++round) {
        const DrawingCurves curves = randomClusters(random, 2 + round % 40);
        const std::string what = "random clusters, round " + std::to_string(round);
        int most = 0;
        // The least table count is 0 because a random drawing may form a single group, for which
        // one table is right.
        checkSameEntries(curves, 0, what.c_str(), &most);
        if (most >= 2) ++onThreads;
    }
    EXPECT_GT(onThreads, rounds / 4) << "too few drawings laid on threads to mean much";
}

// ---- Whole runs: the work file and standard output of one thread.

Settings settingsOf(unsigned combination, int traceLevel, int threads) {
    Settings s;
    // The three low bits of combination each set one switch, so 0 to 7 covers every mixture. For
    // example, 6 gives Replace, headers from the first circle and an offset of -2.5.
    s.mode = (combination & 1) ? OutputMode::Offset : OutputMode::Replace;
    s.headersFromFirstCircle = (combination & 2) != 0;
    s.yOffset = (combination & 4) ? -2.5 : 10;
    s.traceLevel = traceLevel;
    s.wholeDrawing = true;
    s.threads = threads;
    return s;
}

void checkSameRun(const std::string& input, unsigned combination, int traceLevel,
                  const std::string& what) {
    // The reference run differs from the others in its thread count alone.
    const PassOutput one = runInMemory(input, settingsOf(combination, traceLevel, 1));
    for (const int threads : kThreadCounts) {
        const PassOutput many = runInMemory(input, settingsOf(combination, traceLevel, threads));
        ASSERT_EQ(many.workFile, one.workFile) << what << ", switches " << combination << ", level "
                                               << traceLevel << ", " << threads << " threads";
        ASSERT_EQ(many.standardOutput, one.standardOutput)
            << what << ", switches " << combination << ", level " << traceLevel;
        ASSERT_EQ(many.circlesStored, one.circlesStored) << what;
    }
}

TEST(GroupedLay, WritesTheBytesOfOneThreadOnWholeDrawings) {
    const struct {
        drawings::Drawing drawing;
        const char* what;
    } cases[] = {{drawings::sitePlan(1500 * kScale, 21), "site plan"},
                 {drawings::pipingPlan(60 * kScale, 22), "piping plan"},
                 {drawings::isometric(600 * kScale, 23), "isometric ellipses"}};
    for (const auto& c : cases) {
        for (unsigned combination = 0; combination < 8; ++combination) {
            checkSameRun(c.drawing.text, combination, 0, c.what);
        }
    }
    // Traced runs write a line for every compared pair: smaller drawings.
    const struct {
        // These sizes are not scaled by kScale, since the trace can grow with the square of the
        // curve count: 150 trees already make up to 11,175 pairs.
        drawings::Drawing drawing;
        const char* what;
    } traced[] = {{drawings::sitePlan(150, 24), "site plan"},
                  {drawings::pipingPlan(6, 25), "piping plan"},
                  {drawings::isometric(60, 26), "isometric ellipses"}};
    for (const auto& c : traced) {
        for (int level = 1; level <= 3; ++level) {
            // Between them, 0, 1 and 6 have each of the three switches both off and on, without
            // running all eight mixtures at each level.
            for (unsigned combination : {0u, 1u, 6u}) {
                checkSameRun(c.drawing.text, combination, level, c.what);
            }
        }
    }
}

// A record text of a few clusters of curves with attribute records among
// them, now and then a value that is not finite or out of range.
std::string randomRecords(std::mt19937& random) {
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    // Gives 0 to n - 1; n must be positive, as a remainder by zero is undefined.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string text = pick(2) ? "hq\n" : "";
    const char* attributes[] = {"lc3\n", "lt2\n", "ly1f\n", "lg4\n", "lc5\n", "cn2\n", "# c\n"};
    const char* odd[] = {"nan", "inf", "-inf", "1e400", "-5", "0"};
    const int curves = 1 + pick(30);
    char buffer[200];
    for (int k = 0; k < curves; ++k) {
        if (pick(4) == 0) text += attributes[pick(7)];
        // Clusters are 50 apart. With offsets and radii up to 12, ordinary circles of neighbouring
        // clusters stay at least 2 apart.
        const double x = 50 * pick(4) + uniform(-12, 12), y = uniform(-12, 12);
        const double r = uniform(1, 12);
        // Held as text so that words such as nan, or 1e400, which is beyond the range of a double,
        // can stand in the record.
        std::string radius = std::to_string(r);
        if (pick(25) == 0) radius = odd[pick(6)];
        switch (pick(5)) {
            case 0:
                std::snprintf(buffer, sizeof buffer, "ci %.4f %.4f %s 0 0 %.3f %.1f\n", x, y,
                              radius.c_str(), uniform(0.2, 1.5), uniform(-180, 180));
                break;
            case 1:
                std::snprintf(buffer, sizeof buffer, "ci %.4f %.4f %s 30 200 1 0\n", x, y,
                              radius.c_str());
                break;
            case 2:
                // Two times in three x is nan, otherwise 1e5, far from the clusters; the x drawn
                // above is not used.
                std::snprintf(buffer, sizeof buffer, "ci %s %.4f %s\n", pick(3) ? "nan" : "1e5", y,
                              radius.c_str());
                break;
            default:
                std::snprintf(buffer, sizeof buffer, "ci %.4f %.4f %s\n", x, y, radius.c_str());
                break;
        }
        text += buffer;
    }
    return text;
}

TEST(GroupedLay, WritesTheBytesOfOneThreadOnRandomInputs) {
    std::mt19937 random(2027);
    for (int k = 0; k < 250 * kScale; ++k) {
        const std::string input = randomRecords(random);
        const unsigned combination = static_cast<unsigned>(k % 8);
        // The whole input goes into the failure message, so a failing case can be rerun from the
        // log.
        checkSameRun(input, combination, 0, "input:\n" + input);
        // Every tenth input is also run traced, with the level cycling: k = 0, 10 and 20 give
        // levels 1, 2 and 3, and k = 30 gives 1 again.
        if (k % 10 == 0) checkSameRun(input, combination, 1 + k / 10 % 3, "input:\n" + input);
    }
}

TEST(GroupedLay, ThreadsFollowTheMachineUnlessPinned) {
    EXPECT_EQ(threadsToUse(1), 1);
    EXPECT_EQ(threadsToUse(5), 5);
    EXPECT_EQ(threadsToUse(64), 64);
    // Zero asks for the machine's own count, so only its range can be checked, whereas the
    // explicit counts above must come back unchanged.
    const int machine = threadsToUse(0);
    EXPECT_GE(machine, 1);
    EXPECT_LE(machine, kMachineThreadCap);
}

}  // namespace
}  // namespace discveil
