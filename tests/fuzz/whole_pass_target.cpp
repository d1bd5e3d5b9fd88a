// libFuzzer entry: one whole pass in memory on arbitrary bytes, the switches
// taken from the input's first line, every invariant checked afterwards.
#include <cstdio>
#include <cstdlib>

#include "pass_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> violations = discveil::fuzz::checkInput(data, size);
    if (violations.empty()) return 0;
    for (const std::string& violation : violations)
        std::fprintf(stderr, "INVARIANT: %s\n", violation.c_str());
    std::fflush(stderr);
    std::abort();
}
