// The read side of a run: the exchange file's bytes and the count of its
// lines, taken in before anything is written.
#pragma once

#include <cstdio>
#include <string_view>

#include "run/mapped_input.h"
#include "text/lines.h"

namespace discveil {

// The exchange file's bytes as the run sees them: mapped where the platform
// allows it, else read into a buffer.
struct ExchangeInput {
    MappedInput mapped;
    ByteBuffer bytes;

    std::string_view view() const { return mapped.mapped() ? mapped.view() : bytes.view(); }
    // Whether the file was cut short under the mapping while the run read
    // it: the run must then end as if the file could not be read.
    bool lost() const { return mapped.lost(); }

    // Once read: lets go of the file, which the run then replaces.
    void release() { mapped.unmap(); }
};

// Takes in the open exchange file, `name` in the current folder, and counts
// its lines. A file larger than the count can need is read, not mapped, and
// no further than the count needs. False when the file cannot be read.
bool takeInExchangeFile(std::FILE* file, const char* name, ExchangeInput& input, TextLines& lines);

}  // namespace discveil
