// libFuzzer entry of the whole pass: one pass in memory (record filter,
// occlusion engine, writer) on arbitrary bytes, the switches taken from the
// input's first line, every invariant checked afterwards.
#include <cstddef>
#include <cstdint>

#include "pass_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    discveil::fuzz::reportViolations(discveil::fuzz::checkInput(data, size));
    return 0;
}
