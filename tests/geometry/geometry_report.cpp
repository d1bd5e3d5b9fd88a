// Shares of generated scenes that the whole pass gets exactly right, per
// scene kind and drawing size, before and after every cut is checked
// against the exact crossings, and what remains wrong.
//
//   geometry_report [-n stacks per cell] [-s seed] [-e examples per class]
//                   [-w file]
//
// -w writes one line per stack, "kind size index right-after" (1 or 0), to
// compare two builds stack by stack.
//
// By default 3000 stacks per cell, seed 2024, one example per class: a few
// minutes in a release build.
//
// Scene kinds (circles, ellipses, isometric, tall), drawing sizes 1e-3 to
// 1e6, "exactly right" and the tolerances are described in scenes.h. "before" is the program with
// the retry of missed crossings and without the check of every cut; "after" is the program as it
// runs, with both. "made worse" counts stacks right before and wrong after; their inputs are
// printed in full. The classes of what remains wrong after come from the pairs (lower curve, later
// curve) that are wrong on their own.
//
// Not a test: it asserts nothing and exits 0 unless its arguments are bad.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scenes.h"

using namespace geomcheck;

namespace {

struct Cell {
    int stacks = 0;
    int rightBefore = 0;
    int rightAfter = 0;
    int worse = 0;
    int mended = 0;
    std::map<std::string, int> pairs;       // wrong pairs after, per class
    std::map<std::string, int> stacksWith;  // stacks with such a pair
    std::map<std::string, std::vector<std::string>> examples;
    std::vector<std::string> worseInputs;
};

std::string percent(int part, int whole) {
    std::ostringstream os;
    os << std::fixed << std::setprecision(1) << (whole == 0 ? 0.0 : 100.0 * part / whole) << "%";
    return os.str();
}

int usage() {
    std::fprintf(stderr,
                 "usage: geometry_report [-n stacks per cell] [-s seed] [-e examples] [-w file]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int perCell = 3000;
    std::uint64_t seed = 2024;
    int examples = 1;
    std::string stacksFile;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc) return usage();
        if (std::strcmp(argv[i], "-w") == 0) {
            stacksFile = argv[++i];
            continue;
        }
        char* end = nullptr;
        const long long value = std::strtoll(argv[i + 1], &end, 10);
        if (*end != '\0' || value < 0) return usage();
        if (std::strcmp(argv[i], "-n") == 0) {
            perCell = static_cast<int>(value);
        } else if (std::strcmp(argv[i], "-s") == 0) {
            seed = static_cast<std::uint64_t>(value);
        } else if (std::strcmp(argv[i], "-e") == 0) {
            examples = static_cast<int>(value);
        } else {
            return usage();
        }
        ++i;
    }
    if (perCell <= 0) return usage();
    std::ofstream stacks;
    if (!stacksFile.empty()) {
        stacks.open(stacksFile);
        if (!stacks) return usage();
    }

    std::cout << perCell << " stacks per cell, seed " << seed
              << "; before: retry on, cuts not checked; after: retry on, cuts checked\n\n";
    std::map<std::pair<int, double>, Cell> cells;
    int kindIndex = 0;
    for (SceneKind kind : kReportKinds) {
        for (double size : kReportSizes) {
            Cell& cell = cells[{kindIndex, size}];
            const Real tolerance = reportTolerance(kind, size);
            // One stream per cell, so that a cell's stacks do not depend on
            // the number of stacks in the cells before it.
            Random random(seed * 1000003u + static_cast<std::uint64_t>(kindIndex) * 101u +
                          static_cast<std::uint64_t>(size));
            for (int k = 0; k < perCell; ++k) {
                const CurveInput input = makeScene(kind, random, size);
                const SceneCheck before =
                    checkScene(kind, input, runCurves(input, kUnchecked), tolerance);
                const SceneCheck after =
                    checkScene(kind, input, runCurves(input, kChecked), tolerance);
                ++cell.stacks;
                if (stacks.is_open())
                    stacks << sceneName(kind) << ' ' << size << ' ' << k << ' ' << after.right
                           << '\n';
                cell.rightBefore += before.right;
                cell.rightAfter += after.right;
                if (before.right && !after.right) {
                    ++cell.worse;
                    cell.worseInputs.push_back(input.text);
                }
                if (!before.right && after.right) ++cell.mended;
                if (after.right) continue;
                std::map<std::string, bool> seen;
                for (const WrongClass& w : classifyWrong(kind, input, after, kChecked, tolerance)) {
                    ++cell.pairs[w.what];
                    seen[w.what] = true;
                    auto& e = cell.examples[w.what];
                    if (static_cast<int>(e.size()) < examples) e.push_back(w.example);
                }
                for (const auto& s : seen) ++cell.stacksWith[s.first];
            }
        }
        ++kindIndex;
    }

    std::cout << std::left << std::setw(10) << "scene" << std::right << std::setw(8) << "radius"
              << std::setw(8) << "stacks" << std::setw(16) << "right before" << std::setw(16)
              << "right after" << std::setw(8) << "worse" << std::setw(8) << "mended"
              << "\n";
    for (const auto& entry : cells) {
        const Cell& c = entry.second;
        std::cout << std::left << std::setw(10) << sceneName(kReportKinds[entry.first.first])
                  << std::right << std::setw(8) << entry.first.second << std::setw(8) << c.stacks
                  << std::setw(16) << percent(c.rightBefore, c.stacks) << std::setw(16)
                  << percent(c.rightAfter, c.stacks) << std::setw(8) << c.worse << std::setw(8)
                  << c.mended << "\n";
    }

    std::cout << "\nwhat remains wrong after (pairs wrong on their own; stacks with one)\n";
    for (const auto& entry : cells) {
        const Cell& c = entry.second;
        if (c.pairs.empty() && c.worseInputs.empty()) continue;
        std::cout << "\n"
                  << sceneName(kReportKinds[entry.first.first]) << ", largest radius "
                  << entry.first.second << ": " << c.stacks - c.rightAfter << " stacks wrong\n";
        for (const auto& p : c.pairs) {
            std::cout << "    " << std::left << std::setw(78) << p.first << std::right << " pairs "
                      << std::setw(4) << p.second << "  stacks " << std::setw(4)
                      << c.stacksWith.at(p.first) << "\n";
            for (const std::string& text : c.examples.at(p.first)) {
                std::istringstream lines(text);
                for (std::string line; std::getline(lines, line);)
                    std::cout << "        " << line << "\n";
            }
        }
        for (const std::string& text : c.worseInputs) {
            std::cout << "    made worse:\n";
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);)
                std::cout << "        " << line << "\n";
        }
    }
    return 0;
}
