// discveil-view: draws an exchange file, and what discveil made of it, as
// an SVG picture. See view_cli.h for the command line.
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "view_cli.h"

int main(int argc, char** argv) {
#if defined(_WIN32)
    // Standard output carries the picture's bytes for "-o -": the same bytes
    // as in a file, with no line-end translation.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return discveil::view::runView(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "discveil-view: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "discveil-view: unexpected failure\n";
    }
    return discveil::view::kExitFailed;
}
