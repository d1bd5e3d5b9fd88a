// The fast evaluation of the intersection search against the plain one
// (search/plain_visit.cpp): the same outcome, the same bits in every field of
// Crossings and the same trace text, on named edge cases and on a large set
// of random pairs of circles and ellipses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "occlusion/angles.h"
#include "occlusion/search/crossings.h"

#ifndef DISCVEIL_EQUIVALENCE_PAIRS
#define DISCVEIL_EQUIVALENCE_PAIRS 100000
#endif

namespace discveil {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string hex(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", value);
    return buffer;
}

std::string describe(const Curve& o) {
    return "{" + hex(o.x) + ", " + hex(o.y) + ", " + hex(o.radius) + ", " + hex(o.flatness) + ", " +
           hex(o.tilt) + "}";
}

// What one search produced, everything that a caller can see.
struct Outcome {
    bool found = false;
    Crossings c;
    std::string work;
    std::string out;
};

// A record whose every field holds a value no search writes, so that a
// search that returns false and leaves it alone is told from one that fills it.
Crossings untouched() {
    Crossings c;
    for (CrossingCandidate& e : c.entry) e = {-7777.25, 8888.5, -1.5};
    c.firstValid = true;
    c.validCount = -9;
    return c;
}

// The coarse samples the smaller curve gets at most.
constexpr int kCoarseFollowForTests = 120;

constexpr SearchEvaluation kFast = SearchEvaluation::Fast;
constexpr SearchEvaluation kPlain = SearchEvaluation::Plain;

Outcome run(SearchEvaluation evaluation, const Curve& current, const Curve& stored,
            int traceLevel) {
    Outcome o;
    o.c = untouched();
    StringSink work;
    StringSink out;
    Trace trace(traceLevel, {work, out});
    o.found = findCrossings(current, stored, evaluation, trace, o.c);
    o.work = std::move(work.text);
    o.out = std::move(out.text);
    return o;
}

// Empty when both agree bit for bit; otherwise what differs first.
std::string difference(const Outcome& fast, const Outcome& plain) {
    if (fast.found != plain.found) return "found differs";
    const struct {
        const char* name;
        double fast;
        double plain;
    } fields[] = {
        {"bp1", fast.c.entry[0].onCurrent, plain.c.entry[0].onCurrent},
        {"bp2", fast.c.entry[1].onCurrent, plain.c.entry[1].onCurrent},
        {"bp3", fast.c.entry[2].onCurrent, plain.c.entry[2].onCurrent},
        {"bbp1", fast.c.entry[0].onStored, plain.c.entry[0].onStored},
        {"bbp2", fast.c.entry[1].onStored, plain.c.entry[1].onStored},
        {"bbp3", fast.c.entry[2].onStored, plain.c.entry[2].onStored},
        {"len1min", fast.c.entry[0].distance, plain.c.entry[0].distance},
        {"len2min", fast.c.entry[1].distance, plain.c.entry[1].distance},
        {"len3min", fast.c.entry[2].distance, plain.c.entry[2].distance},
    };
    for (const auto& f : fields) {
        if (bitsOf(f.fast) != bitsOf(f.plain)) {
            return std::string(f.name) + " " + hex(f.fast) + " against " + hex(f.plain);
        }
    }
    if (fast.c.firstValid != plain.c.firstValid) return "valid1 differs";
    if (fast.c.validCount != plain.c.validCount) {
        return "yuko123ka " + std::to_string(fast.c.validCount) + " against " +
               std::to_string(plain.c.validCount);
    }
    if (fast.work != plain.work)
        return "work-file trace differs:\n" + fast.work + "---\n" + plain.work;
    if (fast.out != plain.out) return "standard-output trace differs";
    return {};
}

std::string compare(const Curve& current, const Curve& stored, int traceLevel) {
    const Outcome fast = run(kFast, current, stored, traceLevel);
    const Outcome plain = run(kPlain, current, stored, traceLevel);
    const std::string d = difference(fast, plain);
    if (d.empty()) return d;
    return "current " + describe(current) + " stored " + describe(stored) + " traceLevel " +
           std::to_string(traceLevel) + ": " + d;
}

// The comparison must notice a difference in any field and in the text;
// otherwise the tests below would pass whatever the search did.
TEST(CrossSearchEquivalence, ComparisonNoticesEveryField) {
    Outcome base = run(kPlain, {0, 0, 10, 1, 0}, {12, 3, 8, 1, 0}, 1);
    ASSERT_TRUE(base.found);
    ASSERT_FALSE(base.work.empty());
    EXPECT_EQ(difference(base, base), "");
    double CrossingCandidate::*const doubles[] = {
        &CrossingCandidate::onCurrent, &CrossingCandidate::onStored, &CrossingCandidate::distance};
    for (int k = 0; k < 3; ++k) {
        for (double CrossingCandidate::*field : doubles) {
            Outcome changed = base;
            changed.c.entry[k].*field = std::nextafter(changed.c.entry[k].*field, kInf);
            EXPECT_NE(difference(changed, base), "");
        }
    }
    Outcome changed = base;
    changed.c.entry[0].distance = -0.0 * base.c.entry[0].distance;  // only the sign bit
    base.c.entry[0].distance = 0.0;
    EXPECT_NE(difference(changed, base), "");
    changed = base;
    changed.c.firstValid = !changed.c.firstValid;
    EXPECT_NE(difference(changed, base), "");
    changed = base;
    changed.c.validCount += 1;
    EXPECT_NE(difference(changed, base), "");
    changed = base;
    changed.work.back() = ' ';
    EXPECT_NE(difference(changed, base), "");
    changed = base;
    changed.out += "#";
    EXPECT_NE(difference(changed, base), "");
    changed = base;
    changed.found = false;
    EXPECT_NE(difference(changed, base), "");
}

// The squared threshold that spares sqrt for samples far from a crossing
// must mean a distance of at least the crossing distance; were it lower, a
// sample that ends its row could be passed over.
TEST(CrossSearchEquivalence, CrossingSquareThresholdIsAboveTheCrossingDistance) {
    EXPECT_GE(std::sqrt(kCrossingSquareAbove), kCrossingDistance);
    // Just over the square (a higher one costs roots, not correctness).
    EXPECT_LT(kCrossingSquareAbove, 1.000001e-10);
}

struct NamedPair {
    const char* why;
    Curve current;
    Curve stored;
};

const NamedPair kNamedPairs[] = {
    {"worked pair: radius 10 over radius 8, both crossings", {0, 0, 10, 1, 0}, {12, 3, 8, 1, 0}},
    {"equal radii: 150 x 120 coarse samples", {0, 0, 10, 1, 0}, {7, 2, 10, 1, 0}},
    {"stored larger: roles of the counts swap", {3, 1, 4, 1, 0}, {0, 0, 10, 1, 0}},
    {"ratio 1:100: one coarse sample, re-seeded count 0", {0, 0, 10, 1, 0}, {9.95, 0, 0.1, 1, 0}},
    {"ratio exactly 1:80: whole-turn re-seeded steps", {0, 0, 8, 1, 0}, {7.95, 0, 0.1, 1, 0}},
    {"ratio 1:120 exactly", {0, 0, 12, 1, 0}, {11.95, 0, 0.1, 1, 0}},
    {"ratio 1:200: no coarse sample, no candidate", {0, 0, 10, 1, 0}, {10, 0, 0.05, 1, 0}},
    {"identical circles: every diagonal sample at distance 0", {1, 2, 5, 1, 0}, {1, 2, 5, 1, 0}},
    {"identical ellipses, tilted", {1, 2, 5, 0.5, 30}, {1, 2, 5, 0.5, 30}},
    {"concentric unequal circles: all distances alike", {0, 0, 10, 1, 0}, {0, 0, 9.5, 1, 0}},
    {"tangent from outside", {0, 0, 10, 1, 0}, {20, 0, 10, 1, 0}},
    {"tangent from inside", {0, 0, 10, 1, 0}, {5, 0, 5, 1, 0}},
    {"far apart: distances below the initial value still give candidates",
     {0, 0, 1, 1, 0},
     {100, 0, 1, 1, 0}},
    {"removed stored entry (radius 0)", {0, 0, 10, 1, 0}, {3, 0, 0, 1, 0}},
    {"removed current circle (radius 0)", {0, 0, 0, 1, 0}, {3, 0, 10, 1, 0}},
    {"both radii 0: the counts divide 0 by 0", {0, 0, 0, 1, 0}, {0, 0, 0, 1, 0}},
    {"ellipse crossing a circle", {0, 0, 6, 1, 0}, {0, 0, 10, 0.5, 0}},
    {"ellipses at steep tilts", {0, 0, 10, 0.3, 89}, {2, 1, 9, 0.2, -47}},
    {"flatness above 1", {0, 0, 5, 2.5, 10}, {4, 0, 6, 1.5, 0}},
    {"flatness 0: a doubled segment", {0, 0, 5, 0, 0}, {1, 0, 5, 1, 0}},
    {"negative flatness", {0, 0, 5, -1, 0}, {1, 0, 5, 1, 0}},
    {"negative current radius", {0, 0, -5, 1, 0}, {1, 0, 5, 1, 0}},
    {"negative stored radius", {0, 0, 5, 1, 0}, {1, 0, -5, 1, 0}},
    {"both radii negative", {0, 0, -5, 1, 0}, {1, 0, -4, 1, 0}},
    {"NaN centre", {kNaN, 0, 5, 1, 0}, {1, 0, 5, 1, 0}},
    {"NaN stored centre y", {0, 0, 5, 1, 0}, {1, kNaN, 5, 1, 0}},
    {"NaN radius", {0, 0, kNaN, 1, 0}, {1, 0, 5, 1, 0}},
    {"NaN flatness", {0, 0, 5, kNaN, 0}, {1, 0, 5, 1, 0}},
    {"NaN tilt", {0, 0, 5, 1, 0}, {1, 0, 5, 1, kNaN}},
    {"infinite radius", {0, 0, kInf, 1, 0}, {1, 0, 5, 1, 0}},
    {"infinite stored radius", {0, 0, 5, 1, 0}, {1, 0, kInf, 1, 0}},
    {"infinite centre", {-kInf, 0, 5, 1, 0}, {1, 0, 5, 1, 0}},
    {"infinite tilt", {0, 0, 5, 1, kInf}, {1, 0, 5, 1, 0}},
    {"infinite flatness", {0, 0, 5, kInf, 0}, {1, 0, 5, 1, 0}},
    {"huge drawing: squares overflow", {0, 0, 1e200, 1, 0}, {5e199, 0, 1e200, 1, 0}},
    {"coordinates at the edge of the bounded range",
     {1e150, 0, 1e149, 1, 0},
     {1e150, 1e149, 1e149, 1, 0}},
    {"tiny drawing: squares underflow", {0, 0, 1e-200, 1, 0}, {5e-201, 0, 1e-200, 1, 0}},
    {"subnormal radii", {0, 0, 4e-320, 1, 0}, {2e-320, 0, 4e-320, 1, 0}},
    {"small circle far from the origin", {1e8, -3e8, 1e-3, 1, 0}, {1e8 + 1e-3, -3e8, 1e-3, 1, 0}},
    {"shallow crossing of nearly equal circles", {0, 0, 10, 1, 0}, {1e-4, 0, 10, 1, 0}},
    {"mirror-symmetric pair with integer data (ties)", {0, 0, 4, 1, 0}, {4, 0, 4, 1, 0}},
    {"mirror-symmetric pair at 90 degrees tilt", {0, 0, 4, 1, 90}, {0, 4, 4, 1, 90}},
    // Rows whose samples cannot end as a stage's best, but one of which may
    // end the row: the samples after it are reached only if it does not.
    {"small circles, a row that may end before its closest column",
     {0x1.220bf621bd60cp-3, -0x1.557236174cd14p-3, 0x1.c301fcbc25fa3p-9, 1, 0},
     {0x1.02b109764bf66p-2, -0x1.2d3e78929426dp-3, 0x1.c28f5c28f5c29p-4, 1, 0}},
    {"tiny circles, a row that may end before its closest column",
     {0x1.3e3f2e5dd899p-7, 0, 0x1.4bea37a8e7839p-11, 1, 0},
     {0x1.2080193f42d58p-10, 0x1.d2c8101be435bp-10, 0x1.110bd16a811e1p-7, 1, 0}},
    {"circles far from the origin, a row that may end before its closest column",
     {0x1.5f8012c68972fp+13, -0x1.db3031b36e9fep+24, 0x1.c70e710d5c9ap-1, 1, 0},
     {0x1.5f83ceedc8edp+13, -0x1.db302e39dab65p+24, 0x1.777d3ae2a9818p+1, 1, 0}},
};

TEST(CrossSearchEquivalence, NamedPairsAgreeAtEveryTraceLevel) {
    for (const NamedPair& p : kNamedPairs) {
        for (int traceLevel = 0; traceLevel <= 3; ++traceLevel) {
            EXPECT_EQ(compare(p.current, p.stored, traceLevel), "") << p.why;
            EXPECT_EQ(compare(p.stored, p.current, traceLevel), "") << p.why << " (roles swapped)";
        }
    }
}

// splitmix64: a reproducible stream per pair index.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(double p) { return unit() < p; }

  private:
    std::uint64_t state_;
};

// A drawing scale; radii and centres are multiples of it.
double scale(Random& r) { return std::pow(10.0, r.uniform(-3, 4)); }

// A ratio of the larger radius to the smaller, log-uniform from 1:1 to 1:150
// (below 1:120 the smaller curve gets no coarse sample).
double ratio(Random& r) { return r.chance(0.1) ? 1.0 : std::exp(r.uniform(0, std::log(150.0))); }

double tilt(Random& r) {
    switch (r.below(4)) {
        case 0:
            return 0;
        case 1:
            return 90.0 * r.below(5) - 180;
        default:
            return r.uniform(-400, 400);
    }
}

// Values a CAD file or an earlier cut can hand over; also inside the engine:
// a removed entry has radius 0.
double oddValue(Random& r) {
    const double values[] = {kNaN,  -kNaN,  kInf,   -kInf, 0.0,   -0.0,  -1.0,
                             -10.0, 1e-300, 5e-324, 1e300, 1e150, 2e150, 1e-160};
    return values[r.below(static_cast<int>(sizeof values / sizeof values[0]))];
}

// Rounds a value to a few decimals, as drawing data often is (and as makes
// equal distances, hence ties between samples, likely).
double rounded(Random& r, double v) {
    if (!r.chance(0.3)) return v;
    const double unit = std::pow(10.0, static_cast<double>(r.below(4)));
    return std::round(v * unit) / unit;
}

struct Pair {
    Curve current;
    Curve stored;
};

// A pair of circles or ellipses from one of the families below, chosen by the
// index so that every family gets its share.
Pair randomPair(std::uint64_t index) {
    Random r(0x5EEDu + index * 0x100000001B3ull);
    const double s = scale(r);
    const double big = s * r.uniform(1, 10);
    const double small = big / ratio(r);
    const bool currentLarger = r.chance(0.5);
    Curve current{r.uniform(-5, 5) * s, r.uniform(-5, 5) * s, currentLarger ? big : small, 1, 0};
    Curve stored{0, 0, currentLarger ? small : big, 1, 0};
    const double angle = r.uniform(0, 2 * kPi);
    const double sum = current.radius + stored.radius;
    const double gap = std::fabs(current.radius - stored.radius);
    double centreDistance = r.uniform(gap, sum);  // crossing circles
    switch (index % 10) {
        case 0:
        case 1:  // crossing circles
            break;
        case 2:  // crossing circles far from the origin: coarse roundings
            current.x += std::pow(10.0, r.uniform(3, 8)) * (r.chance(0.5) ? 1 : -1);
            current.y -= std::pow(10.0, r.uniform(3, 8));
            break;
        case 3:  // crossing circles, tilted (the same circles, other roundings)
            current.tilt = tilt(r);
            stored.tilt = tilt(r);
            break;
        case 4:
        case 5:  // ellipses, anywhere from concentric to apart
            current.flatness = r.chance(0.8) ? r.uniform(0.05, 1) : r.uniform(1, 3);
            stored.flatness = r.chance(0.8) ? r.uniform(0.05, 1) : r.uniform(1, 3);
            current.tilt = tilt(r);
            stored.tilt = tilt(r);
            centreDistance = r.uniform(0, sum * 1.05);
            break;
        case 6:  // concentric: equal radii and identical curves among them
            centreDistance = 0;
            if (r.chance(0.3)) stored.radius = current.radius;
            if (r.chance(0.3)) {
                current.flatness = stored.flatness = r.uniform(0.1, 1);
                current.tilt = stored.tilt = tilt(r);
            }
            break;
        case 7:  // tangent from outside or inside, on an axis or anywhere, or
                 // nearly so: shallow crossings whose samples hover about 1e-5
            centreDistance = r.chance(0.5) ? sum : gap;
            if (r.chance(0.5))
                centreDistance += (sum - gap) * std::pow(10.0, r.uniform(-12, -3)) *
                                  (centreDistance == sum ? -1 : 1);
            break;
        case 8:  // a removed entry, or apart
            if (r.chance(0.5)) {
                (r.chance(0.5) ? current.radius : stored.radius) = 0;
            } else {
                centreDistance = sum * r.uniform(1, 2);
            }
            break;
        case 9: {  // odd values in one or two fields
            double* fields[] = {&current.x,       &current.y,  &current.radius, &current.flatness,
                                &current.tilt,    &stored.x,   &stored.y,       &stored.radius,
                                &stored.flatness, &stored.tilt};
            const int count = 1 + r.below(2);
            for (int k = 0; k < count; ++k) *fields[r.below(10)] = oddValue(r);
            break;
        }
    }
    const bool onAxis = index % 10 == 7 && r.chance(0.5);
    const double dirX = onAxis ? 1 : std::cos(angle);
    const double dirY = onAxis ? 0 : std::sin(angle);
    if (index % 10 != 9) {
        current.x = rounded(r, current.x);
        current.y = rounded(r, current.y);
        current.radius = rounded(r, current.radius);
        stored.radius = rounded(r, stored.radius);
    }
    stored.x = current.x + centreDistance * dirX;
    stored.y = current.y + centreDistance * dirY;
    if (index % 10 == 9 && r.chance(0.5)) stored.x = oddValue(r);
    return {current, stored};
}

// Runs both evaluations on one pair and adds their first difference to
// `failures` (five at most, each named by `label`); returns the plain
// evaluation's outcome, for the counts that show what a family reaches.
Outcome agreeOn(const Pair& p, const std::string& label, int traceLevel,
                std::vector<std::string>& failures) {
    const Outcome fast = run(kFast, p.current, p.stored, traceLevel);
    Outcome plain = run(kPlain, p.current, p.stored, traceLevel);
    const std::string d = difference(fast, plain);
    if (!d.empty() && failures.size() < 5) {
        failures.push_back(label + " current " + describe(p.current) + " stored " +
                           describe(p.stored) + " traceLevel " + std::to_string(traceLevel) + ": " +
                           d);
    }
    return plain;
}

std::string pairLabel(std::uint64_t index) { return "pair " + std::to_string(index); }

// Counts of what the random pairs reached, to show that they exercise the
// search and not only its early exits.
struct Tally {
    long pairs = 0;
    long found = 0;
    long threeValid = 0;
    long oneOrTwoValid = 0;
    long noneValid = 0;
    std::vector<std::string> failures;
};

void runRange(std::uint64_t from, std::uint64_t to, Tally& tally) {
    for (std::uint64_t i = from; i < to; ++i) {
        const Pair p = randomPair(i);
        const int traceLevel = static_cast<int>((i / 10) % 3);  // 0, 1 and 2 in every family
        const Outcome plain = agreeOn(p, pairLabel(i), traceLevel, tally.failures);
        ++tally.pairs;
        if (!plain.found) continue;
        ++tally.found;
        if (plain.c.validCount == 3) {
            ++tally.threeValid;
        } else if (plain.c.validCount > 0) {
            ++tally.oneOrTwoValid;
        } else {
            ++tally.noneValid;
        }
    }
}

TEST(CrossSearchEquivalence, RandomPairsAgreeBitForBit) {
    constexpr std::uint64_t total = DISCVEIL_EQUIVALENCE_PAIRS;
    unsigned threads = std::thread::hardware_concurrency();
    if (threads == 0) threads = 2;
    if (threads > 32) threads = 32;
    std::vector<Tally> tallies(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([t, threads, &tallies] {
            runRange(total * t / threads, total * (t + 1) / threads, tallies[t]);
        });
    }
    for (std::thread& w : workers) w.join();

    Tally sum;
    for (const Tally& t : tallies) {
        sum.pairs += t.pairs;
        sum.found += t.found;
        sum.threeValid += t.threeValid;
        sum.oneOrTwoValid += t.oneOrTwoValid;
        sum.noneValid += t.noneValid;
        for (const std::string& f : t.failures) ADD_FAILURE() << f;
    }
    EXPECT_EQ(sum.pairs, static_cast<long>(total));
    // The families reach every outcome in good numbers.
    EXPECT_GT(sum.found, sum.pairs / 2);
    EXPECT_GT(sum.threeValid, sum.pairs / 5);
    EXPECT_GT(sum.oneOrTwoValid, sum.pairs / 100);
    EXPECT_GT(sum.noneValid, sum.pairs / 100);
    EXPECT_GT(sum.pairs - sum.found, sum.pairs / 100);
    std::printf("pairs %ld, with candidates %ld: 3 valid %ld, 1-2 valid %ld, none valid %ld\n",
                sum.pairs, sum.found, sum.threeValid, sum.oneOrTwoValid, sum.noneValid);
}

// Two nearly coincident ellipses: one tilted ellipse and a copy of it with
// radius, flatness, tilt and centre each moved by a relative 1e-9 to 1e-2,
// at drawing scales from 1e-6 to 1e8. Their crossings are shallow, so the
// refinement's rows near a crossing hold many samples about 1e-5 apart; an
// inner copy (the smaller radius) lies nested inside its original but for
// the crossings that the other moves make.
Pair nearlyCoincidentEllipses(std::uint64_t index) {
    Random r(0xE111u + index * 0x100000001B3ull);
    const double s = std::pow(10.0, r.uniform(-6, 8));
    Curve stored{r.uniform(-5, 5) * s, r.uniform(-5, 5) * s, s * r.uniform(1, 10),
                 r.uniform(0.1, 1), tilt(r)};
    auto nudge = [&r] { return std::pow(10.0, r.uniform(-9, -2)) * (r.chance(0.5) ? 1 : -1); };
    Curve current = stored;
    current.radius *= 1 + nudge();
    if (r.chance(0.7)) current.flatness *= 1 + nudge();
    if (r.chance(0.7)) current.tilt += 360 * nudge();
    if (r.chance(0.7)) current.x += stored.radius * nudge();
    if (r.chance(0.7)) current.y += stored.radius * nudge();
    if (r.chance(0.5)) std::swap(current, stored);
    return {current, stored};
}

TEST(CrossSearchEquivalence, NearlyCoincidentEllipsesAgreeBitForBit) {
    constexpr std::uint64_t total = DISCVEIL_EQUIVALENCE_PAIRS / 10;
    std::vector<std::string> failures;
    long found = 0;
    for (std::uint64_t i = 0; i < total; ++i) {
        const Pair p = nearlyCoincidentEllipses(i);
        const int traceLevel = static_cast<int>(i % 3);
        const Outcome plain = agreeOn(p, pairLabel(i), traceLevel, failures);
        if (plain.found) ++found;
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
    // Nearly coincident curves always have sampled distances below the
    // initial value 2 * (sum of radii).
    EXPECT_EQ(found, static_cast<long>(total));
}

// Tall (flatness 3 to 20) and flat (0.02 to 0.1) ellipses crossing a circle
// or another such ellipse, tilted, at drawing sizes from 1e-4 to 1e6. Their
// outlines bend sharply where the long axis ends, so the error terms of a
// stage's linear models grow fast away from the best angles: the rows whose
// samples are all far from the other curve then form runs that end inside
// the grid, not only at its edge, and a row past the end of such a run may
// be far again on the other side of the tangent line.
Pair tallOrFlatEllipses(std::uint64_t index) {
    Random r(0x7A11u + index * 0x100000001B3ull);
    const double s = std::pow(10.0, r.uniform(-4, 6));
    auto shape = [&r] { return r.chance(0.5) ? r.uniform(3, 20) : r.uniform(0.02, 0.1); };
    Curve first{r.uniform(-5, 5) * s, r.uniform(-5, 5) * s, s * r.uniform(1, 10), shape(), tilt(r)};
    Curve second{0, 0, first.radius * r.uniform(0.2, 2), r.chance(0.3) ? 1 : shape(), tilt(r)};
    // A centre within reach of the first outline's farthest point, so that
    // most pairs cross.
    const double reach = first.radius * std::fmax(1.0, first.flatness);
    const double angle = r.uniform(0, 2 * kPi);
    const double distance = reach * r.uniform(0, 1.2);
    second.x = first.x + distance * std::cos(angle);
    second.y = first.y + distance * std::sin(angle);
    if (r.chance(0.5)) std::swap(first, second);
    return {first, second};
}

TEST(CrossSearchEquivalence, TallAndFlatEllipsesAgreeAtEverySize) {
    constexpr std::uint64_t total = DISCVEIL_EQUIVALENCE_PAIRS / 20;
    std::vector<std::string> failures;
    long withCrossings = 0;
    for (std::uint64_t i = 0; i < total; ++i) {
        const Pair p = tallOrFlatEllipses(i);
        const int traceLevel = static_cast<int>(i % 3);
        const Outcome plain = agreeOn(p, pairLabel(i), traceLevel, failures);
        if (plain.found && plain.c.validCount > 0) ++withCrossings;
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
    // A good share of the pairs gets as far as refining a crossing.
    EXPECT_GT(withCrossings, static_cast<long>(total / 5));
}

// Every coarse sample count the smaller curve can get (1 to 120 beside the
// larger curve's 150), each at drawing sizes from 1e-4 to 1e6, crossing,
// nearly tangent from outside and from inside, and as tilted ellipses one
// nested in the other but for their crossings. The counts are met in a
// scrambled order, twice over: the first search of a count forms its
// cosine and sine table, the later ones reuse it.
Pair pairWithCount(int count, int variant, Random& r) {
    const double big = std::pow(10.0, r.uniform(-4, 6));
    // (120 * small) / big is count + 1/2: its truncation is the count.
    const double small = big * ((count + 0.5) / kCoarseFollowForTests);
    const double angle = r.uniform(0, 2 * kPi);
    Curve larger{r.uniform(-5, 5) * big, r.uniform(-5, 5) * big, big, 1, 0};
    Curve smaller{0, 0, small, 1, 0};
    double centreDistance = r.uniform(big - small, big + small);
    switch (variant % 4) {
        case 0:  // crossing circles
            break;
        case 1:  // nearly tangent from outside
            centreDistance = (big + small) * (1 - std::pow(10.0, r.uniform(-10, -3)));
            break;
        case 2:  // nearly tangent from inside
            centreDistance = (big - small) * (1 + std::pow(10.0, r.uniform(-10, -3)));
            break;
        case 3:  // tilted ellipses, the smaller nearly nested in the larger
            larger.flatness = r.uniform(0.2, 1);
            smaller.flatness = larger.flatness * (1 + r.uniform(-0.01, 0.01));
            larger.tilt = r.uniform(-180, 180);
            smaller.tilt = larger.tilt + r.uniform(-1, 1);
            centreDistance = (big - small) * r.uniform(0.5, 1.1);
            break;
    }
    smaller.x = larger.x + centreDistance * std::cos(angle);
    smaller.y = larger.y + centreDistance * std::sin(angle);
    // Both roles: the larger curve as the current one and as the stored one.
    if (variant % 8 < 4) return {larger, smaller};
    return {smaller, larger};
}

TEST(CrossSearchEquivalence, EveryCoarseCountAgreesAtEverySize) {
    constexpr int kVariants = 16;
    std::vector<int> order;
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < kCoarseFollowForTests; ++k) {
            order.push_back(1 + (k * 53) % kCoarseFollowForTests);  // 53 is prime to 120
        }
    }
    std::vector<std::string> failures;
    std::vector<int> foundPerCount(kCoarseFollowForTests + 1, 0);
    for (std::size_t n = 0; n < order.size(); ++n) {
        const int count = order[n];
        Random r(0xC0u + n * 0x100000001B3ull);
        for (int variant = 0; variant < kVariants; ++variant) {
            const Pair p = pairWithCount(count, variant, r);
            const int traceLevel = variant % 3;
            const Outcome plain =
                agreeOn(p, "count " + std::to_string(count), traceLevel, failures);
            if (plain.found) ++foundPerCount[count];
        }
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
    // Every count is met by searches that get as far as the refinement.
    for (int count = 1; count <= kCoarseFollowForTests; ++count) {
        EXPECT_GT(foundPerCount[count], kVariants) << "count " << count;
    }
}

// Ellipses of the shapes that the coarse scan's bounds treat apart: flatness
// from 1e-8 (nearly a segment) to 1e3 (tall, the long axis across the
// radius), the ratio of the axes on either side of 1e6, negative radius or
// flatness (the same outline with other roundings), tiny curves far from the
// origin, drawing scales from 1e-150 to 1e140; crossing, nested and apart,
// with radius ratios up to 1:130.
Pair shapedEllipses(std::uint64_t index) {
    Random r(0xF1A7u + index * 0x100000001B3ull);
    auto flatness = [&r] { return std::pow(10.0, r.uniform(-8, 3)); };
    double s = std::pow(10.0, r.uniform(-4, 6));
    Curve current{r.uniform(-5, 5) * s, r.uniform(-5, 5) * s, s * r.uniform(1, 10), flatness(),
                  tilt(r)};
    Curve stored{0, 0, current.radius / std::exp(r.uniform(0, std::log(130.0))), flatness(),
                 tilt(r)};
    double centreDistance = r.uniform(0, 1.1) * (current.radius + stored.radius);
    switch (index % 6) {
        case 0:  // any shapes
            break;
        case 1: {  // axes in the ratio 1e6, or a hair either side of it
            const double edges[] = {1e-6, std::nextafter(1e-6, 0.0), std::nextafter(1e-6, 1.0),
                                    1e6,  std::nextafter(1e6, 0.0),  std::nextafter(1e6, 1e7)};
            stored.flatness = edges[r.below(6)];
            if (r.chance(0.5)) current.flatness = edges[r.below(6)];
            break;
        }
        case 2: {  // tiny curves far from the origin, or the whole drawing at an extreme scale
            const double scaleBy = r.chance(0.5) ? std::pow(10.0, r.uniform(-146, -128))
                                                 : std::pow(10.0, r.uniform(-150, 140)) / s;
            current.radius *= scaleBy;
            stored.radius *= scaleBy;
            centreDistance *= scaleBy;
            if (scaleBy < 1e-100) {
                current.x = r.uniform(-1, 1) * std::pow(10.0, r.uniform(0, 12));
                current.y = r.uniform(-1, 1) * std::pow(10.0, r.uniform(0, 12));
            } else {
                current.x *= scaleBy;
                current.y *= scaleBy;
            }
            break;
        }
        case 3:  // negative radius or flatness
            if (r.chance(0.5)) current.radius = -current.radius;
            if (r.chance(0.5)) stored.radius = -stored.radius;
            if (r.chance(0.5)) stored.flatness = -stored.flatness;
            if (r.chance(0.3)) current.flatness = -current.flatness;
            break;
        case 4:  // nested copies of one shape, tilted against each other
            stored.flatness = current.flatness * (1 + r.uniform(-0.1, 0.1));
            stored.tilt = current.tilt + r.uniform(-20, 20);
            centreDistance = r.uniform(0, 1) * (current.radius - stored.radius);
            break;
        case 5:  // a tall curve beside one just large enough for a coarse sample
            current.flatness = r.uniform(1, 1000);
            stored.radius = current.radius * (r.uniform(1, 3) / 120);
            break;
    }
    const double angle = r.uniform(0, 2 * kPi);
    stored.x = current.x + centreDistance * std::cos(angle);
    stored.y = current.y + centreDistance * std::sin(angle);
    if (r.chance(0.5)) std::swap(current, stored);
    return {current, stored};
}

TEST(CrossSearchEquivalence, ShapedEllipsesAgreeBitForBit) {
    constexpr std::uint64_t total = DISCVEIL_EQUIVALENCE_PAIRS / 5;
    std::vector<std::string> failures;
    long found[6] = {};
    for (std::uint64_t i = 0; i < total; ++i) {
        const Pair p = shapedEllipses(i);
        const int traceLevel = static_cast<int>((i / 6) % 3);
        const Outcome plain = agreeOn(p, pairLabel(i), traceLevel, failures);
        if (plain.found) ++found[i % 6];
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
    // Every family gets as far as the refinement in most of its searches;
    // with a negative radius the initial distance often lets no sample in.
    for (int family = 0; family < 6; ++family) {
        const long least = static_cast<long>(total / 6 / (family == 3 ? 8 : 2));
        EXPECT_GT(found[family], least) << "family " << family;
    }
    std::printf("pairs %ld, with candidates per family: %ld %ld %ld %ld %ld %ld\n",
                static_cast<long>(total), found[0], found[1], found[2], found[3], found[4],
                found[5]);
}

}  // namespace
}  // namespace discveil
