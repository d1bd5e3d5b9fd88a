/*
 * Turns the command line into the settings of a run in two passes over the same arguments. The
 * first takes the two long arguments, the second hands the others that begin with '-' or '/' to
 * applySwitch, which changes the one Settings object in place. A later value for the same letter
 * therefore replaces an earlier one, and complaints about a thread number come before those about
 * switches.
 */
#include "run/switches.h"

#include <algorithm>
#include <cstring>

#include "text/field_scan.h"
#include "text/trace.h"

namespace discveil {
namespace {

// Fixed settings that the option echo shows; no switch changes them.
constexpr int kEchoedFirstSetting = 1;
constexpr int kEchoedSecondSetting = 1;
constexpr int kEchoedThirdSetting = 2;

constexpr const char* kIllegalOption = "\n illegal Option.\n";

char lowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void applySwitch(Settings& settings, const char* argument, TextSink& out, TextSink& err) {
    const char letter = argument[0] == '\0' ? '\0' : lowerCase(argument[1]);
    // Keeps the pointer within an argument shorter than two characters; a lone "-" has no letter
    // and ends in the default case.
    const char* value = (argument[0] == '\0' || argument[1] == '\0') ? "" : argument + 2;
    const bool hasValue = value[0] != '\0';
    switch (letter) {
        case 'a':
            if (hasValue) settings.yOffset = switchNumber(value);
            break;
        case 'c':
            // The remainder of truncating division: 1 only for a positive odd number.
            if (hasValue) settings.headersFromFirstCircle = switchInteger(value) % 2 == 1;
            break;
        case 'h':
            if (hasValue) {
                // 2, 6 and 10 choose Replace; -2 leaves the remainder -2 and so chooses Offset.
                settings.mode =
                    switchInteger(value) % 4 == 2 ? OutputMode::Replace : OutputMode::Offset;
            }
            break;
        case 't':
            // Only the first character counts: "-t12" sets 1, while "-t" or "-t7" returns to 0.
            settings.traceLevel = 0;
            if (value[0] == '1') settings.traceLevel = 1;
            if (value[0] == '2') settings.traceLevel = 2;
            if (value[0] == '3') settings.traceLevel = 3;
            break;
        // Accepted without effect, so they draw no illegal-option message.
        case 'b':
        case 'd':
        case 'e':
        case 'm':
        case 's':
        case 'w':
            break;
        default:
            err.put(kIllegalOption);
            break;
    }
    NullSink noWorkFile;
    // Built after the switch has acted, so "-t3" already echoes itself.
    Trace trace(settings.traceLevel, {noWorkFile, out});
    trace.print(TraceLine::OptionEcho,
                "# --- command line option ---------------\n"
                "# --- wLC1=(%d)/(1--9)  wLC2=(%d)/(1--9)  wCN=(%d)/(0--9)\n",
                kEchoedFirstSetting, kEchoedSecondSetting, kEchoedThirdSetting);
}

int threadCountOf(const char* value) {
    if (value[0] == '\0') return 0;
    int count = 0;
    // The scan goes on past the cap, so "999x" still gives 0, while "999" counts 9, 65, 65 and
    // returns 64.
    for (const char* p = value; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 0;
        // Past the most, more digits change nothing (and cannot overflow).
        count = std::min(count * 10 + (*p - '0'), kMostThreads + 1);
    }
    return std::min(count, kMostThreads);
}

Settings readArguments(int argc, const char* const* argv, TextSink& out, TextSink& err) {
    Settings settings;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], kWholeDrawingArgument) == 0) settings.wholeDrawing = true;
        if (std::strcmp(argv[k], kThreadsArgument) != 0) continue;
        const char* next = k + 1 < argc ? argv[k + 1] : "";
        const bool isSwitch = next[0] == '-' || next[0] == '/';
        // The last "--threads" decides, even when its number is invalid.
        settings.threads = isSwitch ? 0 : threadCountOf(next);
        if (settings.threads == 0) err.put(kIllegalOption);
    }
    for (int k = 1; k < argc; ++k) {
        const char* a = argv[k];
        // applySwitch would take the second '-' for an unknown letter.
        if (std::strcmp(a, kWholeDrawingArgument) == 0) continue;
        if (std::strcmp(a, kThreadsArgument) == 0) continue;
        if (a[0] == '-' || a[0] == '/') applySwitch(settings, a, out, err);
    }
    return settings;
}

}  // namespace discveil
