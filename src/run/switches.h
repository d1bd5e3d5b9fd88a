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
// The argument that pins the number of threads of the whole-drawing mode,
// followed by the number as an argument of its own; not a switch either.
inline constexpr const char* kThreadsArgument = "--threads";
// The most threads --threads pins; a larger number is taken as this.
inline constexpr int kMostThreads = 64;

// The number --threads is given: a decimal number of digits alone, at least
// 1 (capped at kMostThreads); 0 for anything else.
int threadCountOf(const char* value);

// The settings of a run from its arguments (argv[0] is the program's name):
// "--all" and "--threads" with its number, anywhere, are taken first, then
// every other argument that begins with '-' or '/' is a switch, in
// command-line order; the rest is ignored. The argument after "--threads"
// is its number unless it begins with '-' or '/' (then it is a switch and
// the number is missing). A missing or invalid number writes the
// illegal-option message and leaves the choice to the machine.
Settings readArguments(int argc, const char* const* argv, TextSink& out, TextSink& err);

}  // namespace discveil
