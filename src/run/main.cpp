// discveil: hides what later circles cover of the circles and arcs before
// them, in the exchange file of the host CAD application.
#include "run/driver.h"

#if defined(_WIN32)
#include <string>
#include <vector>

#include "text/utf16.h"

// Windows hands the command line over in UTF-16; the switches are read from
// its UTF-8 form, the same bytes whatever the console's code page.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> words;
    for (int k = 0; k < argc; ++k) {
        const std::wstring_view word(argv[k]);
        words.push_back(discveil::utf8FromUtf16(std::u16string(word.begin(), word.end())));
    }
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return discveil::runProgram(argc, pointers.data());
}

#else

int main(int argc, char** argv) { return discveil::runProgram(argc, argv); }

#endif
