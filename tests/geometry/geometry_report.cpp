// Shares of random circle stacks that the whole pass gets exactly right,
// per drawing size, with and without the retry of missed crossings, and
// what the remaining wrong ones are.
//
//   geometry_report [stacks per size] [seed]
//
// "Exactly right" is defined in stack_check.h. A second table does the same
// for stacks in which about two curves in five are ellipses (their visible
// set sampled, ellipse_check.h); the retry searches a pair with an ellipse
// again at radius 10, so there the tolerance grows with the size:
// 1e-4 times max(1, largest radius / 10).
//
// Not a test: it asserts nothing and always exits 0 unless its arguments
// are bad.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>

#include "ellipse_check.h"
#include "output/whole_pass.h"
#include "stack_check.h"

using namespace geomcheck;

int main(int argc, char** argv) {
    int perSize = 200;
    std::uint64_t seed = 2024;
    if (argc > 1) perSize = std::atoi(argv[1]);
    if (argc > 2) seed = std::strtoull(argv[2], nullptr, 10);
    if (perSize <= 0) {
        std::fprintf(stderr, "usage: geometry_report [stacks per size] [seed]\n");
        return 2;
    }
    std::cout << "random stacks of 2 to 15 circles, " << perSize << " per size, seed " << seed
              << ", tolerance " << static_cast<double>(kTolerance) << "\n\n";
    for (double size : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
        Random random(seed);
        Tally plain;
        Tally retried;
        for (int k = 0; k < perSize; ++k) {
            const StackInput input = makeStackInput(randomStack(random, size));
            for (bool retry : {false, true}) {
                const ProgramResult result = runProgram(input, retry);
                const StackCheck check = checkStack(input, result);
                const std::vector<PairFinding> findings =
                    check.right ? std::vector<PairFinding>{} : explainStack(input, check, retry);
                (retry ? retried : plain).add(check, findings);
            }
        }
        char title[64];
        std::snprintf(title, sizeof title, "largest radius %g", size);
        printTally(std::cout, std::string(title) + ", without retry", plain);
        printTally(std::cout, std::string(title) + ", with retry   ", retried);
        std::cout << "\n";
    }

    std::cout << "stacks with ellipses, " << perSize << " per size\n\n";
    for (double size : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
        const Real tolerance = kTolerance * std::max(1.0, size / 10);
        Random random(seed + 1);
        struct Count {
            int stacks = 0;
            int right = 0;
            std::map<std::string, int> pairs;
            std::map<std::string, int> stacksWith;
        } counts[2];
        for (int k = 0; k < perSize; ++k) {
            const CurveInput input = makeCurveInput(randomCurveStack(random, size));
            for (int retry = 0; retry < 2; ++retry) {
                discveil::Settings settings;
                const discveil::PassOutput out =
                    discveil::runInMemory(input.text, settings, retry == 1);
                std::vector<Circle> circles;
                for (const Curve& c : input.curves) circles.push_back({c.x, c.y, c.r});
                const CurveStackCheck check =
                    checkCurveStack(input, parseResult(out.workFile, circles), tolerance);
                Count& n = counts[retry];
                ++n.stacks;
                if (check.right) {
                    ++n.right;
                    continue;
                }
                std::map<std::string, bool> seen;
                for (const CurveFinding& f :
                     explainCurveStack(input, check, retry == 1, tolerance)) {
                    ++n.pairs[f.what];
                    seen[f.what] = true;
                }
                for (const auto& w : seen) ++n.stacksWith[w.first];
            }
        }
        for (int retry = 0; retry < 2; ++retry) {
            const Count& n = counts[retry];
            std::cout << "largest radius " << size
                      << (retry ? ", with retry   " : ", without retry") << ": exactly right "
                      << n.right << "/" << n.stacks << " (" << std::fixed << std::setprecision(1)
                      << 100.0 * n.right / n.stacks << "%), tolerance " << std::defaultfloat
                      << static_cast<double>(tolerance) << "\n";
            for (const auto& p : n.pairs) {
                std::cout << "    " << std::left << std::setw(60) << p.first << std::right
                          << " pairs " << std::setw(4) << p.second << "  stacks " << std::setw(4)
                          << n.stacksWith.at(p.first) << "\n";
            }
        }
        std::cout << "\n";
    }
    return 0;
}
