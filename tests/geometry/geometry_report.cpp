// Shares of random circle stacks that the whole pass gets exactly right,
// per drawing size, with and without the retry of missed crossings, and
// what the remaining wrong ones are.
//
//   geometry_report [stacks per size] [seed]
//
// "Exactly right" is defined in stack_check.h. Not a test: it asserts
// nothing and always exits 0 unless its arguments are bad.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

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
    return 0;
}
