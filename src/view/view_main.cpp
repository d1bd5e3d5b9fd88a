// discveil-view: draws an exchange file, and what discveil made of it, as
// an SVG picture. See view_cli.h for the command line.
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <sstream>

#include "text/utf16.h"
#endif

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "view_cli.h"

namespace {

int runGuarded(const std::vector<std::string>& args, std::ostream& err) {
    try {
        return discveil::view::runView(args, std::cout, err);
    } catch (const std::exception& e) {
        err << "discveil-view: " << e.what() << "\n";
    } catch (...) {
        err << "discveil-view: unexpected failure\n";
    }
    return discveil::view::kExitFailed;
}

}  // namespace

#if defined(_WIN32)

namespace {

// Messages name files in UTF-8. A console is given them as UTF-16, which it
// shows whatever its code page; a file or a pipe gets the UTF-8 bytes.
void writeMessages(const std::string& utf8) {
    if (utf8.empty()) return;
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
        const std::u16string units = discveil::utf16FromUtf8(utf8);
        const std::wstring text(units.begin(), units.end());
        DWORD written = 0;
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

// The command line comes in UTF-16, so that a file name outside the
// console's code page reaches the tool whole.
int wmain(int argc, wchar_t** argv) {
    // Standard output carries the picture's bytes for "-o -": the same bytes
    // as in a file, with no line-end translation.
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> args;
    for (int k = 1; k < argc; ++k) {
        const std::wstring_view word(argv[k]);
        args.push_back(discveil::utf8FromUtf16(std::u16string(word.begin(), word.end())));
    }
    std::ostringstream err;
    const int status = runGuarded(args, err);
    std::cout.flush();
    writeMessages(err.str());
    return status;
}

#else

int main(int argc, char** argv) {
    return runGuarded(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}

#endif
