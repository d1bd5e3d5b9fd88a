// The overlap pass: lays one new closed circle over every stored arc.
#pragma once

#include "records/run_state.h"

namespace discveil {

// Takes the current circle into the arc table and hides or clips what it
// covers of the stored arcs. Returns 0 when the circle was taken, 1 when a
// limit refused it (the limit message has then been written).
// jw_line_cnt and en are only printed in trace lines.
int VORNAX(Run& run, int jw_line_cnt, int en);

}  // namespace discveil
