// The whole-drawing mode allocates as its table and index grow, never per
// compared pair. Counted with this executable's own operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "pass/whole_pass.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// The replacements pair malloc with free; GCC, seeing an inlined delete call
// free on what operator new returned, takes it for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace discveil {
namespace {

TEST(WholeDrawingAllocation, NoAllocationPerComparedPair) {
    // 3000 concentric circles, each smaller than the one before: every new
    // circle lies inside every stored one (enclosed, no search), and none is
    // apart from another, so the pass compares all 4,498,500 pairs.
    const int circles = 3000;
    std::string input;
    char line[64];
    for (int k = 0; k < circles; ++k) {
        std::snprintf(line, sizeof line, "ci 0 0 %d\n", 10000 - 3 * k);
        input += line;
    }
    Settings settings;
    settings.wholeDrawing = true;
    const long before = allocations.load();
    const PassOutput output = runInMemory(input, settings);
    const long during = allocations.load() - before;
    EXPECT_EQ(output.circlesStored, circles);
    const long pairs = static_cast<long>(circles) * (circles - 1) / 2;
    // The table's blocks, the index's growth, the output's text: a few per
    // hundred circles, nothing like one per pair.
    EXPECT_LT(during, circles) << during << " allocations for " << pairs << " pairs";
}

TEST(WholeDrawingAllocation, NoAllocationPerComparedPairOnWorkerThreads) {
    // 40 stacks of 75 concentric circles, each smaller than the one before
    // (radius 400 down to 30), 1000 apart: 40 groups laid on four threads,
    // every pair within a stack compared (40 x 2,775 pairs).
    const int stacks = 40;
    const int perStack = 75;
    std::string input;
    char line[64];
    for (int k = 0; k < perStack; ++k) {
        for (int s = 0; s < stacks; ++s) {
            std::snprintf(line, sizeof line, "ci %d 0 %d\n", 1000 * s, 400 - 5 * k);
            input += line;
        }
    }
    Settings settings;
    settings.wholeDrawing = true;
    settings.threads = 4;
    const long before = allocations.load();
    const PassOutput output = runInMemory(input, settings);
    const long during = allocations.load() - before;
    const int circles = stacks * perStack;
    EXPECT_EQ(output.circlesStored, circles);
    // The tables' and indexes' blocks, the threads, the output's text.
    EXPECT_LT(during, circles) << during << " allocations";
}

}  // namespace
}  // namespace discveil
