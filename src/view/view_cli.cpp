/*
 * Runs the command line tool from arguments to exit status. runView parses the arguments, refuses
 * an output that is one of its own inputs, reads and parses the files, and has the whole picture
 * rendered in memory before it opens the output. A failure in reading or rendering therefore
 * leaves an existing output file untouched. The helpers return false with a message in a shared
 * error string, which runView prints with the tool's name before choosing the status.
 */
#include "view_cli.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "named_files.h"
#include "view_records.h"

namespace discveil::view {
namespace {

// An exchange file is at most 50000 lines; anything far beyond that is not
// one, and is refused before it fills the memory.
constexpr std::size_t kLargestFile = 256u * 1024u * 1024u;

// Reads the whole file in blocks of 64 KiB. The role, such as INPUT, only serves the messages.
// Clearing errno first keeps a value left by some earlier call out of them.
bool readFile(const std::string& path, const char* role, std::string& text, std::string& error) {
    errno = 0;
    std::FILE* f = openNamed(path, "rb");
    if (f == nullptr) {
        error = std::string("cannot open ") + role + " '" + path + "': " + std::strerror(errno);
        return false;
    }
    text.clear();
    char buf[65536];
    bool tooLarge = false;
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n > 0) {
            // Tested before the block is appended, so the text never grows past the limit; a file
            // of exactly 256 MiB is still accepted.
            if (text.size() + n > kLargestFile) {
                tooLarge = true;
                break;
            }
            text.append(buf, n);
        }
        // fread returns a short count both at the end of the file and on an error; ferror below
        // tells the two apart.
        if (n < sizeof buf) break;
    }
    // Both are taken before fclose, which may change errno and ends the use of the stream.
    const int readErrno = errno;
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge) {
        error = std::string(role) + " '" + path + "' is larger than 256 MiB: not an exchange file";
        return false;
    }
    if (failed) {
        error = std::string("cannot read ") + role + " '" + path +
                "': " + (readErrno != 0 ? std::strerror(readErrno) : "read error");
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, const std::string& text, std::string& error) {
    errno = 0;
    std::FILE* f = openNamed(path, "wb");
    if (f == nullptr) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    // fwrite may leave data in the stream's buffer, so a full disk can show up only when the file
    // is closed. Success therefore needs both results, and fclose runs even after a failed write.
    const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!wrote || !closed) {
        // The message is put together before removeNamed is called, since that call may change
        // errno. Errno as it stood after the write comes first; the one left by fclose is used
        // when that was zero.
        error = "cannot write '" + path +
                "': " + (writeErrno != 0 ? std::strerror(writeErrno) : std::strerror(errno));
        // Takes away the partial file, so that a truncated picture is not mistaken for a finished
        // one.
        removeNamed(path);
        return false;
    }
    return true;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Compares the files themselves and not their names, so two spellings of one path, or a link
    // and its target, count as the same. A lookup that fails, as for an output that does not exist
    // yet, counts as different.
    return std::filesystem::equivalent(pathNamed(a), pathNamed(b), ec) && !ec;
}

// "WIDTHxHEIGHT", each a whole number of pixels from 100 to 20000.
bool parseSize(const std::string& text, PageOptions& page) {
    const std::size_t x = text.find_first_of("xX");
    // Both sides of the first x must hold something: "x600" and "800x" are refused.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto whole = [](const std::string& s, long& v) {
        // Six digits fit into a long, so strtol cannot overflow. Leading zeros count towards the
        // six: "000800" is read as 800.
        if (s.empty() || s.size() > 6) return false;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
        }
        v = std::strtol(s.c_str(), nullptr, 10);
        return v >= 100 && v <= 20000;
    };
    long w = 0, h = 0;
    // In "800x600x2" the second part is "600x2", which fails on its x. The page keeps its former
    // size unless both numbers are good.
    if (!whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) return false;
    page.width = static_cast<double>(w);
    page.height = static_cast<double>(h);
    return true;
}

// These are notes only: the run goes on with the shapes that were parsed, and the exit status is
// not affected.
void noteSkipped(std::ostream& err, const char* role, const ParsedFile& f) {
    if (f.nonFinite > 0) {
        err << "discveil-view: note: " << f.nonFinite << " record(s) of " << role
            << " skipped: a value is not a finite number\n";
    }
    if (f.overLineLimit) {
        err << "discveil-view: note: " << role << " has more than " << kLineLimit
            << " lines (a line of 254 characters or more counts once for every 254);"
               " discveil refuses it\n";
    }
}

std::size_t closedCurves(const ParsedFile& f) {
    std::size_t n = 0;
    for (const Shape& s : f.shapes) {
        if (s.kind == Shape::Kind::Curve && isClosedRecord(s.curve)) ++n;
    }
    return n;
}

// Lines that begin with the limit message's record name "h#".
std::size_t limitMessages(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t start = 0; start < text.size();) {
        if (text.compare(start, 2, "h#") == 0) ++n;
        const std::size_t end = text.find('\n', start);
        // A last line without a newline has already been counted when the loop ends here.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return n;
}

}  // namespace

const char* usageText() {
    return "usage: discveil-view INPUT [RESULT] -o FILE.svg [--size WIDTHxHEIGHT]\n"
           "  Draws the circles, arcs, ellipses and line segments of the exchange file\n"
           "  INPUT as an SVG picture. With RESULT, what discveil made of INPUT, the\n"
           "  result is drawn solid over the input, which is drawn faint and dashed:\n"
           "  what discveil hid shows dashed only.\n"
           "  -o FILE.svg            where to write the picture (required); -o - writes it\n"
           "                         to standard output\n"
           "  --size WIDTHxHEIGHT    page size in pixels, 100 to 20000 each (default 800x600)\n"
           "  --summary              with RESULT, print on standard output 'cut N' (closed\n"
           "                         curves of INPUT that RESULT no longer holds whole) and\n"
           "                         'refused M' (limit message lines in RESULT)\n"
           "  -h, --help             show this text\n";
}

// Walks through the arguments once, then checks how they fit together, because files and options
// may come in any order. On failure the fields read so far remain set, so the result is to be used
// only after true.
bool parseViewArgs(const std::vector<std::string>& args, ViewArgs& parsed, std::string& error) {
    parsed = ViewArgs{};
    std::vector<std::string> files;
    bool haveOutput = false;
    bool optionsDone = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is too short to be an option and counts as a file name, as does an empty
        // argument. After "--" even names that begin with a dash are taken as files.
        if (optionsDone || a.size() < 2 || a[0] != '-') {
            files.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsDone = true;
        } else if (a == "-h" || a == "--help") {
            // Returns at once, so help needs no files or output; a mistake earlier on the command
            // line is still reported first.
            parsed.help = true;
            return true;
        } else if (a == "-o" || a == "--output") {
            if (i + 1 >= args.size()) {
                error = a + " needs a file name";
                return false;
            }
            if (haveOutput) {
                error = "the output file is given twice";
                return false;
            }
            // The next argument is taken whatever it looks like, which is what lets "-o -"
            // through; "-o --summary" would name a file.
            parsed.output = args[++i];
            haveOutput = true;
        } else if (a.rfind("-o", 0) == 0 && a.rfind("--", 0) != 0) {
            if (haveOutput) {
                error = "the output file is given twice";
                return false;
            }
            // The name is attached to the option: "-opic.svg" gives "pic.svg".
            parsed.output = a.substr(2);
            haveOutput = true;
        } else if (a == "--summary") {
            parsed.summary = true;
        } else if (a == "--size" || a.rfind("--size=", 0) == 0) {
            std::string value;
            if (a == "--size") {
                if (i + 1 >= args.size()) {
                    error = "--size needs a value such as 800x600";
                    return false;
                }
                value = args[++i];
            } else {
                // Skips the seven characters of "--size=". When the option is repeated, the last
                // size holds.
                value = a.substr(7);
            }
            if (!parseSize(value, parsed.page)) {
                error =
                    "--size wants WIDTHxHEIGHT in pixels, 100 to 20000 each, not '" + value + "'";
                return false;
            }
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (files.empty()) {
        error = "no INPUT file given";
        return false;
    }
    if (files.size() > 2) {
        error = "too many files: expected INPUT and at most one RESULT, got '" + files[2] + "'";
        return false;
    }
    // The second test catches an empty name passed to -o.
    if (!haveOutput || parsed.output.empty()) {
        error = "no output file given: add -o FILE.svg";
        return false;
    }
    parsed.input = files[0];
    if (files.size() == 2) {
        parsed.result = files[1];
        parsed.hasResult = true;
    }
    if (parsed.summary && !parsed.hasResult) {
        error = "--summary needs a RESULT to compare INPUT with";
        return false;
    }
    // Otherwise the two summary lines would end up in the same stream as the SVG text.
    if (parsed.summary && parsed.output == "-") {
        error = "--summary needs a file for the picture: its lines go to standard output";
        return false;
    }
    return true;
}

int runView(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ViewArgs a;
    std::string error;
    if (!parseViewArgs(args, a, error)) {
        err << "discveil-view: " << error << "\n" << usageText();
        return kExitUsage;
    }
    if (a.help) {
        out << usageText();
        return kExitOk;
    }
    // "-" is standard output, never a file of that name.
    const bool toStandardOutput = a.output == "-";
    // This check must come before the output is opened, since opening for writing empties the file
    // and the user's drawing would be lost.
    if (!toStandardOutput &&
        (sameFile(a.output, a.input) || (a.hasResult && sameFile(a.output, a.result)))) {
        err << "discveil-view: the output '" << a.output
            << "' is one of the files to draw; refusing to overwrite it\n";
        return kExitUsage;
    }

    std::string text;
    if (!readFile(a.input, "INPUT", text, error)) {
        err << "discveil-view: " << error << "\n";
        return kExitFailed;
    }
    Drawing drawing;
    std::size_t cut = 0;
    std::size_t refused = 0;
    const ParsedFile input = parseRecords(text);
    noteSkipped(err, "INPUT", input);
    drawing.input = input.shapes;
    drawing.title = "discveil-view: " + a.input;
    if (a.hasResult) {
        // The string that held INPUT is reused here; INPUT has already been parsed into its own
        // object, which is still needed for the count below.
        if (!readFile(a.result, "RESULT", text, error)) {
            err << "discveil-view: " << error << "\n";
            return kExitFailed;
        }
        const ParsedFile result = parseRecords(text);
        noteSkipped(err, "RESULT", result);
        if (result.shapes.empty()) {
            err << "discveil-view: note: RESULT has nothing to draw; all of INPUT shows as "
                   "hidden\n";
        }
        drawing.result = result.shapes;
        drawing.hasResult = true;
        // The cut number comes from two totals, not from matching curves one by one: 10 closed
        // curves before and 7 after give 3. When RESULT has more than INPUT the number is 0,
        // because the unsigned subtraction would wrap to a huge value.
        const std::size_t before = closedCurves(input);
        const std::size_t after = closedCurves(result);
        cut = before > after ? before - after : 0;
        // At this point the text is that of RESULT, so the count must stay after the second read.
        refused = limitMessages(text);
        drawing.title += " (dashed) under " + a.result + " (solid)";
    }

    std::string svg;
    if (!renderSvg(drawing, a.page, svg, error)) {
        // Either file may have supplied the shapes that failed, so both are named when there are
        // two.
        err << "discveil-view: " << error << " in '" << a.input << "'"
            << (a.hasResult ? " or '" + a.result + "'" : std::string()) << "\n";
        return kExitFailed;
    }
    if (toStandardOutput) {
        out.write(svg.data(), static_cast<std::streamsize>(svg.size()));
        // Flushing pushes buffered data out now, so that a closed pipe or full disk shows in the
        // stream's state and reaches the exit status.
        out.flush();
        if (!out) {
            err << "discveil-view: cannot write the picture to standard output\n";
            return kExitFailed;
        }
        return kExitOk;
    }
    if (!writeFile(a.output, svg, error)) {
        err << "discveil-view: " << error << "\n";
        return kExitFailed;
    }
    // Comes after the picture has been written, so a batch file that reads these two lines can
    // rely on the file being there.
    if (a.summary) {
        out << "cut " << cut << "\nrefused " << refused << "\n";
        out.flush();
        if (!out) return kExitFailed;
    }
    return kExitOk;
}

}  // namespace discveil::view
