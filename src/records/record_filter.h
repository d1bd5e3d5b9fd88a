// The single pass over the exchange file: echo, rewrite, drop or interpret
// every record, keep the attributes, and hand closed circles to the
// occlusion engine.
#pragma once

#include <string>

#include "records/line_reader.h"
#include "records/run_state.h"

namespace discveil {

// Blanks in text, counted up to the string end or, from the second
// character on, up to a CR or LF.
int __SPCNT(const char* text);

// Routes the current circle: the overlap pass for a closed curve, 1 for an arc.
int CI_PRO(Run& run, int lineIndex);

// Handles one line (its line feed included, if it has one) read at
// lineIndex (counted in pieces).
void filterLine(Run& run, const std::string& line, int lineIndex);

// Reads lines until the end of the input or until lineLimit pieces have been
// handled. Returns false on a read error.
bool JW_PATTERN_HD_Ci(Run& run, LineReader& input, unsigned lineLimit);

}  // namespace discveil
