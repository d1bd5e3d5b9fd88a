// The whole-drawing mode (--all) against the default mode and against the
// host's reading of its result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "drawings.h"
#include "pass/whole_pass.h"

namespace discveil {
namespace {

using drawings::Drawing;
using drawings::DrawnCurve;

#ifdef NDEBUG
constexpr int kRandomInputs = 3000;
constexpr int kLargest = 40000;
#else
constexpr int kRandomInputs = 600;  // sanitizer and debug builds
constexpr int kLargest = 4000;
#endif

Settings settingsOf(unsigned combination, bool wholeDrawing) {
    Settings s;
    s.mode = (combination & 1) ? OutputMode::Offset : OutputMode::Replace;
    s.headersFromFirstCircle = (combination & 2) != 0;
    s.yOffset = (combination & 4) ? -2.5 : 10;
    s.wholeDrawing = wholeDrawing;
    return s;
}

bool refusedSomething(const std::string& work) { return work.find("h# ") != std::string::npos; }

// A random stack of a few circles, ellipses and arcs around the origin, so
// that most pairs cross, among other records; attribute records only before
// the first curve, so that every curve has the same ones.
std::string randomStack(std::mt19937& random) {
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string text = pick(2) ? "hq\n" : "";
    const char* attributes[] = {"lc3\n", "lt2\n", "ly1f\n", "lg4\n", "lc3\n", "cn2\n"};
    for (int k = pick(6); k > 0; --k) text += attributes[pick(6)];
    const int curves = 1 + pick(9);
    char buffer[200];
    for (int k = 0; k < curves; ++k) {
        const double x = uniform(-12, 12), y = uniform(-12, 12), r = uniform(1, 12);
        switch (pick(6)) {
            case 0:
                std::snprintf(buffer, sizeof buffer, "ci %.4f %.4f %.4f 0 0 %.3f %.1f\n", x, y, r,
                              uniform(0.2, 1), uniform(-180, 180));
                break;
            case 1:
                std::snprintf(buffer, sizeof buffer, "ci %.4f %.4f %.4f 30 200 1 0\n", x, y, r);
                break;
            case 2:
                std::snprintf(buffer, sizeof buffer, "pt %.1f %.1f\n", x, y);
                break;
            default:
                std::snprintf(buffer, sizeof buffer, "ci %.4f %.4f %.4f\n", x, y, r);
                break;
        }
        text += buffer;
    }
    if (pick(3) == 0) text += "# end\n";
    return text;
}

// What --all writes where the default mode takes every curve and the
// curves share their attributes: the same bytes, but in offset mode, which
// echoes no attribute record, the group and layer the curves have are set
// once, right before the first record the writer writes.
std::string expectedWholeDrawing(const std::string& input, const std::string& limited,
                                 const Settings& settings) {
    if (settings.mode != OutputMode::Offset) return limited;
    std::string lines;
    // The random stacks set group 4 and layer 1f, if at all.
    if (input.find("lg4\n") != std::string::npos) lines += "lg4\n";
    if (input.find("ly1f\n") != std::string::npos) lines += "ly1f\n";
    const std::size_t header = limited.find(" \nlt");
    const std::size_t first = limited.find("\nci ", header);
    if (first == std::string::npos) return limited;
    return limited.substr(0, first + 1) + lines + limited.substr(first + 1);
}

TEST(WholeDrawing, WritesTheDefaultModesBytesWhereTheDefaultModeTakesEveryCurve) {
    std::mt19937 random(2020);
    int compared = 0;
    for (int k = 0; k < kRandomInputs; ++k) {
        const std::string input = randomStack(random);
        // Every switch combination for the first inputs, one each after.
        const unsigned first = k < 100 ? 0 : static_cast<unsigned>(k % 8);
        const unsigned last = k < 100 ? 8 : first + 1;
        for (unsigned combination = first; combination < last; ++combination) {
            const std::string expected =
                runInMemory(input, settingsOf(combination, false)).workFile;
            if (refusedSomething(expected)) continue;
            const Settings whole = settingsOf(combination, true);
            const std::string got = runInMemory(input, whole).workFile;
            ASSERT_EQ(got, expectedWholeDrawing(input, expected, whole))
                << "input:\n"
                << input << "switches " << combination;
            ++compared;
        }
    }
    EXPECT_GT(compared, kRandomInputs) << "too few inputs within the limits to mean much";
}

TEST(WholeDrawing, TakesEveryCurveWithoutALimitMessage) {
    std::string input;
    for (int k = 0; k < 200; ++k) input += "ci " + std::to_string(k * 3) + " 0 2\n";
    const PassOutput limited = runInMemory(input, settingsOf(0, false));
    EXPECT_TRUE(refusedSomething(limited.workFile));
    const PassOutput whole = runInMemory(input, settingsOf(0, true));
    EXPECT_FALSE(refusedSomething(whole.workFile));
    // Neighbours 3 apart with radius 2 cross: every circle but the last is
    // cut by the next, none is hidden, and every one is written.
    EXPECT_EQ(std::count(whole.workFile.begin(), whole.workFile.end(), '\n'),
              2 + 200 + 4 /* headers, records, epilogue */);
    EXPECT_GE(whole.circlesStored, 200);
}

// ---- The drawing's curves, split into groups connected by "not apart".

// The pass's apart test for these drawings (flatness at most 1, so the
// larger semi-axis is the radius): the margin is 1e-5, or 1e-5 of the
// pair's size below size 1.
bool apart(const DrawnCurve& a, const DrawnCurve& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double size = std::max(a.radius, b.radius);
    const double margin = size < 1 ? 0.00001 * size : 0.00001;
    return std::sqrt(dx * dx + dy * dy) + margin >= a.radius + b.radius;
}

// group[k] for curve k: connected components over pairs not apart, found by
// a sweep in x (two curves not apart lie closer in x than their radii).
std::vector<int> groupsOf(const std::vector<DrawnCurve>& curves) {
    const int n = static_cast<int>(curves.size());
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int k) {
        while (parent[k] != k) k = parent[k] = parent[parent[k]];
        return k;
    };
    std::vector<int> byX(parent);
    std::sort(byX.begin(), byX.end(), [&](int a, int b) { return curves[a].x < curves[b].x; });
    double largest = 0;
    for (const DrawnCurve& c : curves) largest = std::max(largest, c.radius);
    for (int i = 0; i < n; ++i) {
        const DrawnCurve& a = curves[byX[i]];
        for (int j = i + 1; j < n && curves[byX[j]].x - a.x <= a.radius + largest + 1; ++j) {
            if (!apart(a, curves[byX[j]])) parent[root(byX[i])] = root(byX[j]);
        }
    }
    std::vector<int> group(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) group[k] = root(k);
    return group;
}

// The "ci" records the writer wrote: those after its line-type header.
std::vector<std::string> writtenRecords(const std::string& work) {
    std::vector<std::string> records;
    // The header pair is "lc%d \n" then "lt%d \n", the only attribute
    // lines that end with a blank.
    std::size_t header = 0;
    for (std::size_t p = 0; (p = work.find("lt", p)) != std::string::npos; ++p) {
        if (p > 0 && work[p - 1] != '\n') continue;
        const std::size_t end = work.find('\n', p);
        if (end > 0 && work[end - 1] == ' ') {
            header = end + 1;
            break;
        }
    }
    for (std::size_t p = header; p < work.size();) {
        const std::size_t end = work.find('\n', p);
        const std::string line = work.substr(p, end - p);
        if (line.compare(0, 3, "ci ") == 0) records.push_back(line);
        p = end + 1;
    }
    return records;
}

// "x y r" of a written record.
std::string keyOfRecord(const std::string& record) {
    std::size_t end = 3;
    for (int field = 0; field < 3; ++field) end = record.find(' ', end + 1);
    return record.substr(3, end == std::string::npos ? std::string::npos : end - 3);
}

// Checks the groups the default mode can take alone, which must be at
// least `leastShare` of them.
void checkGroupsNeverInteract(const Drawing& drawing, double leastShare, const char* what) {
    const std::vector<int> group = groupsOf(drawing.curves);
    std::map<std::string, int> curveOfKey;
    std::map<int, bool> ambiguous;
    for (std::size_t k = 0; k < drawing.curves.size(); ++k) {
        const auto [it, fresh] = curveOfKey.emplace(drawing.curves[k].key, static_cast<int>(k));
        if (!fresh) ambiguous[group[k]] = ambiguous[group[it->second]] = true;
    }
    const std::string whole = runInMemory(drawing.text, settingsOf(0, true)).workFile;
    std::map<int, std::vector<std::string>> wholeRecords;
    for (const std::string& record : writtenRecords(whole)) {
        const auto it = curveOfKey.find(keyOfRecord(record));
        ASSERT_NE(it, curveOfKey.end()) << what << ": a record of no curve: " << record;
        wholeRecords[group[it->second]].push_back(record);
    }
    std::map<int, std::string> alone;
    for (std::size_t k = 0; k < drawing.curves.size(); ++k) {
        const DrawnCurve& c = drawing.curves[k];
        char line[200];
        if (c.flatness == 1) {
            std::snprintf(line, sizeof line, "ci %.3f %.3f %.3f\n", c.x, c.y, c.radius);
        } else {
            std::snprintf(line, sizeof line, "ci %.3f %.3f %.3f 0 0 %.5f %.0f\n", c.x, c.y,
                          c.radius, c.flatness, c.tilt);
        }
        alone[group[k]] += line;
    }
    int checked = 0;
    int multi = 0;
    for (const auto& [g, input] : alone) {
        if (ambiguous.count(g)) continue;
        const std::string limited = runInMemory(input, settingsOf(0, false)).workFile;
        if (refusedSomething(limited)) continue;
        ASSERT_EQ(wholeRecords[g], writtenRecords(limited)) << what << ": the group\n" << input;
        ++checked;
        if (std::count(input.begin(), input.end(), '\n') > 1) ++multi;
    }
    EXPECT_GE(checked, static_cast<int>(leastShare * static_cast<double>(alone.size()))) << what;
    EXPECT_GT(multi, checked / 4) << what << ": too few groups of more than one curve";
}

TEST(WholeDrawing, GroupsNeverInteractOnASitePlan) {
    checkGroupsNeverInteract(drawings::sitePlan(kLargest, 1), 0.75, "site plan");
}

TEST(WholeDrawing, GroupsNeverInteractOnAPipingPlan) {
    // Two flanges whose rings cross are 20 curves, beyond the circle limit:
    // the default mode takes only the flanges that stand alone.
    checkGroupsNeverInteract(drawings::pipingPlan(kLargest / 10, 2), 0.2, "piping plan");
}

TEST(WholeDrawing, GroupsNeverInteractOnIsometricEllipses) {
    checkGroupsNeverInteract(drawings::isometric(kLargest / 4, 3), 0.75, "isometric ellipses");
}

// ---- The host's reading of the result.

// Reads the result as the host does: each attribute record, the writer's
// headers too, sets the state for the records after it. Every record the
// writer wrote must stand under its own curve's attributes (those its curve
// has).
void checkEveryRecordUnderItsOwnAttributes(const Drawing& drawing, const Settings& settings,
                                           const char* what) {
    std::map<std::string, const DrawnCurve*> curveOfKey;
    const bool offset = settings.mode == OutputMode::Offset;
    for (const DrawnCurve& c : drawing.curves) {
        curveOfKey.emplace(drawings::keyOf(c.x, offset ? c.y + settings.yOffset : c.y, c.radius),
                           &c);
    }
    const std::string work = runInMemory(drawing.text, settings).workFile;
    const std::vector<std::string> written = writtenRecords(work);
    std::size_t next = 0;
    int group = -1, layer = -1, lineType = -1, colour = -1;
    bool inWriter = false;
    int checked = 0;
    for (std::size_t p = 0; p < work.size();) {
        const std::size_t end = work.find('\n', p);
        const std::string line = work.substr(p, end - p);
        p = end + 1;
        if (line.size() >= 2 && line[0] == 'l') {
            const char* value = line.c_str() + 2;
            switch (line[1]) {
                case 'g':
                    group = static_cast<int>(std::strtoul(value, nullptr, 16));
                    break;
                case 'y':
                    layer = static_cast<int>(std::strtoul(value, nullptr, 16));
                    break;
                case 't':
                    lineType = std::atoi(value);
                    if (line.back() == ' ') inWriter = true;  // the writer's header
                    break;
                case 'c':
                    colour = std::atoi(value);
                    break;
                default:
                    break;
            }
            continue;
        }
        if (!inWriter || line.compare(0, 3, "ci ") != 0) continue;
        ASSERT_LT(next, written.size());
        ASSERT_EQ(line, written[next++]);
        const auto it = curveOfKey.find(keyOfRecord(line));
        ASSERT_NE(it, curveOfKey.end()) << line;
        const DrawnCurve& c = *it->second;
        // The curve's own value where it has one; -1 where it has none.
        const int unset = -1;
        EXPECT_EQ(c.group == unset ? unset : group, c.group) << what << ": " << line;
        EXPECT_EQ(c.layer == unset ? unset : layer, c.layer) << what << ": " << line;
        EXPECT_EQ(c.lineType == unset ? unset : lineType, c.lineType) << what << ": " << line;
        EXPECT_EQ(c.colour == unset ? unset : colour, c.colour) << what << ": " << line;
        ++checked;
    }
    EXPECT_EQ(static_cast<std::size_t>(checked), written.size());
    EXPECT_GT(checked, static_cast<int>(drawing.curves.size()) / 2) << what;
}

TEST(WholeDrawing, EveryRecordComesBackUnderItsOwnCurvesAttributes) {
    const Drawing drawings[] = {drawings::sitePlan(3000, 4), drawings::pipingPlan(300, 5),
                                drawings::isometric(2000, 6)};
    for (const Drawing& d : drawings) {
        for (unsigned combination = 0; combination < 8; ++combination) {
            checkEveryRecordUnderItsOwnAttributes(d, settingsOf(combination, true), "--all");
        }
    }
}

}  // namespace
}  // namespace discveil
