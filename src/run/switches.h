// The command-line switches.
#pragma once

#include "records/settings.h"
#include "text/text_sink.h"

namespace discveil {

// Interprets one switch: the whole argument, its leading '-' or '/' included.
// Writes the illegal-option message to `err` and, at trace level 3, the
// option echo to `out`.
void applySwitch(Settings& settings, const char* argument, TextSink& out, TextSink& err);

}  // namespace discveil
