// The command-line switches.
#pragma once

#include "records/settings.h"
#include "text/text_sink.h"

namespace discveil {

// Interprets one switch: the whole argument, its leading '-' or '/' included.
// Writes the illegal-option message to `err` and, at trace level 3, the
// option echo to `out`.
void applySwitch(Settings& settings, const char* argument, TextSink& out, TextSink& err);

// The argument that selects the whole-drawing mode; it is not a switch.
inline constexpr const char* kWholeDrawingArgument = "--all";

// The settings of a run from its arguments (argv[0] is the program's name):
// "--all" anywhere is taken first, then every other argument that begins
// with '-' or '/' is a switch, in command-line order; the rest is ignored.
Settings readArguments(int argc, const char* const* argv, TextSink& out, TextSink& err);

}  // namespace discveil
