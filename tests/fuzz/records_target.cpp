// libFuzzer entry of the record filter and the writer without geometry:
// the same inputs as the whole pass (the first line is the command line),
// the arc table filled by the table-only occluder, every invariant of the
// whole pass checked and the circle records predicted from the table.
#include <cstddef>
#include <cstdint>

#include "pass_check.h"
#include "table_only_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace discveil::fuzz;
    reportViolations(checkInput(data, size, runTableOnlyPass));
    return 0;
}
