// The whole pass of an engine whose intersection search is the plain
// evaluation (tests/occlusion/reference_cross_search.cpp). Built from the
// engine's own sources in a namespace of its own; only standard types cross
// this interface.
#pragma once

#include <string>

namespace bench_plain {

struct Output {
    std::string workFile;
    std::string standardOutput;
    int circlesStored = 0;
};

// runInMemory of the plain engine, with default settings but the trace level.
Output runInMemory(const std::string& input, int isTest);

}  // namespace bench_plain
