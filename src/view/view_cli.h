// Command line of discveil-view:
//
//   discveil-view INPUT [RESULT] -o FILE.svg [--size WIDTHxHEIGHT] [--summary]
//
// INPUT is an exchange file as the host wrote it, RESULT (optional) what
// discveil made of it. The picture goes to FILE.svg, or to standard output
// for "-o -". --summary (with RESULT and a file for the picture) then
// prints two lines for a batch file to read:
//
//   cut N       closed curves of INPUT that RESULT no longer holds whole
//               (cut into arcs, or hidden altogether)
//   refused M   the limit message lines ("h#") in RESULT: curves left as
//               they were because a limit was reached
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "svg_writer.h"

namespace discveil::view {

struct ViewArgs {
    std::string input;
    std::string result;
    bool hasResult = false;
    std::string output;
    PageOptions page;
    bool summary = false;
    bool help = false;
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a file could not be read or written, or nothing to draw
inline constexpr int kExitUsage = 2;   // the command line is wrong

const char* usageText();

// Parses the arguments after the program name. False with a message in
// `error` when the command line is wrong.
bool parseViewArgs(const std::vector<std::string>& args, ViewArgs& parsed, std::string& error);

// Runs the whole tool; messages go to `err`, the usage text for --help and
// the picture for "-o -" to `out`. Returns the exit status.
int runView(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace discveil::view
