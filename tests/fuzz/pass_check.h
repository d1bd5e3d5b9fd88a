// Invariants of one pass, checked against an independent model of the
// record filter, the limits and the writer's record formats.
//
// The model walks the input's lines with the filter rules and predicts, byte
// for byte, every line of the result that does not depend on the geometry:
// echoes, "hd" lines, dropped records, the headers and the epilogue. What the
// geometry decides (which circle is taken or refused, which arcs survive) is
// checked for consistency: limit messages only where a limit can apply and
// with a possible value, a table that never outgrows its capacity, circle
// records that re-parse with the right number of fields and exact formats,
// and no NaN unless a non-finite number was read. Where the fuzz target
// built the arc table itself, without the program's geometry, the circle
// records are predicted byte for byte from that table as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "occlusion/arc_table.h"
#include "pass/whole_pass.h"
#include "records/settings.h"

namespace discveil::fuzz {

// A fuzz input: its first line (up to the first line feed) is the command
// line, split at blanks; the rest is the exchange file. An input without a
// line feed is all command line and an empty exchange file.
struct FuzzCase {
    std::vector<std::string> arguments;
    std::string exchange;
};

FuzzCase splitInput(const std::uint8_t* data, std::size_t size);

// The settings the switches give, modelled independently of the switch
// handler, and the text it must write to standard output and standard error on the way.
struct SwitchModel {
    Settings settings;
    std::string standardOutput;
    std::string standardError;
};
SwitchModel modelSwitches(const std::vector<std::string>& arguments);

// One pass as a fuzz target ran it. `table` is the final arc table when the
// target filled it without the program's geometry and so knows it on its
// own; empty when the program's engine filled it.
struct TargetPass {
    PassOutput output;
    std::optional<ArcTable> table;
};

// Runs one pass of a fuzz target over an exchange file. The checks run the
// target again where they need a second pass (other settings, other bytes).
using PassRunner = TargetPass (*)(const std::string& exchange, const Settings& settings);

// The whole pass in memory (runInMemory): record filter, occlusion engine,
// writer and epilogue.
TargetPass runWholePassTarget(const std::string& exchange, const Settings& settings);

// Checks a pass at trace level 0 (settings.traceLevel must be 0). Returns the
// violations found; empty when the output is consistent with the input.
std::vector<std::string> checkPlainPass(const std::string& exchange, const Settings& settings,
                                        const TargetPass& pass, PassRunner runner);
// The same for the whole pass.
std::vector<std::string> checkPlainPass(const std::string& exchange, const Settings& settings,
                                        const PassOutput& output);

// Checks a pass at a trace level above 0 against the same pass at level 0:
// the same table, the level-0 work file is the traced one less lines that
// begin with "#", and standard output holds only trace lines.
std::vector<std::string> checkTracedPass(const TargetPass& traced, const TargetPass& plain);
std::vector<std::string> checkTracedPass(const PassOutput& traced, const PassOutput& plain);

// Runs everything for one fuzz input: the switches through the switch
// handler, the pass at the switches' trace level and, where that is above
// 0, at level 0 too.
std::vector<std::string> checkInput(const std::uint8_t* data, std::size_t size,
                                    PassRunner runner = runWholePassTarget);

// printf into a string, for the checks' messages.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) std::snprintf(&text[0], text.size() + 1, pattern, args...);
    return text;
}

// The same entries, bit for bit, the same marks and the same count.
bool sameTable(const ArcTable& a, const ArcTable& b);

// The lines of a text, each with its line feed.
std::vector<std::string> linesOf(const std::string& text);

// Writes the violations to standard error and aborts when there are any:
// how every fuzz target reports a finding.
void reportViolations(const std::vector<std::string>& violations);

}  // namespace discveil::fuzz
