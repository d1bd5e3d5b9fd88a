/*
 * Recognises the words that ask for help or the version and holds the two texts that answer them.
 * runOnce calls consoleRequest before it reads the switches, takes the lock or opens the exchange
 * file; on help or version it prints the matching text to standard output and ends the run there.
 * The functions keep no state and print nothing themselves, so output and exit status stay with
 * the caller.
 */
#include "run/console.h"

#include <cstring>

#ifndef DISCVEIL_VERSION
#error "DISCVEIL_VERSION must be defined by the build (the project version)"
#endif

namespace discveil {

ConsoleRequest consoleRequest(int argc, const char* const* argv) {
    // Starts past the program name and stops at argc, so the null pointer that wmain appends never
    // reaches strcmp. With "-h2 --help -V" the second argument returns help and -V is not looked
    // at.
    for (int k = 1; k < argc; ++k) {
        const char* a = argv[k];
        // The whole word must match, case included: "--HELP" or "-?x" is no request and stays in
        // the arguments.
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-?") == 0 || std::strcmp(a, "/?") == 0)
            return ConsoleRequest::help;
        if (std::strcmp(a, "--version") == 0 || std::strcmp(a, "-V") == 0)
            return ConsoleRequest::version;
    }
    // Nothing was consumed: readArguments then gets the same argv from its start.
    return ConsoleRequest::none;
}

// One literal joined from adjacent pieces, with static storage, so the caller frees nothing. It
// goes out through fputs, not printf, so a percent sign would need no doubling. Limits and
// statuses are typed in by hand and must be changed along with the code; 255 is the low eight bits
// of -1, which is what POSIX reports.
const char* usageText() {
    return "usage: discveil [switches]\n"
           "\n"
           "discveil is an external command of a CAD host. It reads the exchange file\n"
           "JWC_TEMP.TXT in the current directory, treats its closed circles and full\n"
           "ellipses as discs laid one on the other in file order, and writes back only\n"
           "what stays visible: each new circle hides what lies inside it of the curves\n"
           "before it. Every other record passes through.\n"
           "\n"
           "Files, in the current directory:\n"
           "  JWC_TEMP.TXT   the exchange file: read; at trace level 0 replaced by the\n"
           "                 result\n"
           "  JWC_TEMP.$$$   the work file: the result before it replaces JWC_TEMP.TXT;\n"
           "                 at trace levels 1 to 3 it stays, with trace lines, and\n"
           "                 JWC_TEMP.TXT keeps its input\n"
           "\n"
           "Switches: '-' or '/', one letter in either case, its value right after it.\n"
           "  hN    N modulo 4 equal to 2: replace mode (the default); otherwise offset\n"
           "        mode (only the visible parts, raised by the offset)\n"
           "  aX    the y offset of offset mode (default 10)\n"
           "  cN    N modulo 2 equal to 1: the colour and line-type headers carry the\n"
           "        values current at the first circle; otherwise the first-seen ones\n"
           "  tC    trace level 1, 2 or 3 for C = 1, 2, 3; anything else: level 0\n"
           "  b, d, e, m, s, w   accepted, no effect\n"
           "  any other letter   \" illegal Option.\" on standard error; the run goes on\n"
           "\n"
           "Whole drawings: --all, anywhere among the arguments (it is not a switch),\n"
           "takes every closed circle and ellipse, without the circle and table limits\n"
           "below and with at most 1000000 lines, and writes each visible arc back\n"
           "under the group, layer, line type and colour of its own curve. With it,\n"
           "--threads N (anywhere; N alone in the next argument) lays the drawing on N\n"
           "threads, 1 to 64; without it the machine's cores decide (at most 16). A\n"
           "missing or invalid N gives \" illegal Option.\" and leaves it to the machine.\n"
           "Any number gives the same result; at trace levels 1 to 3 one thread works.\n"
           "Without --all, --threads changes nothing.\n"
           "\n"
           "Limits: at most 50000 lines. A closed circle is refused once more than 15\n"
           "circle records (arcs included) have been read, or once the table of arcs\n"
           "holds 30 entries; a refused circle leaves a limit message in the result.\n"
           "\n"
           "Exit status:\n"
           "  0     done (a limit reached inside the processing included)\n"
           "  1     more than 50000 lines, or a read or write error\n"
           "  255   (-1 on Windows) JWC_TEMP.TXT missing or not a regular file; the work\n"
           "        file cannot be created; or the result cannot replace JWC_TEMP.TXT (a\n"
           "        read-only JWC_TEMP.TXT is never replaced: the result stays in\n"
           "        JWC_TEMP.$$$)\n"
           "\n"
           "discveil --help, -? or /? prints this text, discveil --version or -V the\n"
           "version; neither reads or writes a file.\n";
}

// The macro must expand to a quoted string to join its neighbours: "1.2" gives "discveil 1.2" and
// a line feed.
const char* versionText() { return "discveil " DISCVEIL_VERSION "\n"; }

}  // namespace discveil
