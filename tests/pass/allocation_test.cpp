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

}  // namespace
}  // namespace discveil
