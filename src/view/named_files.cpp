/*
 * Opens, removes and builds paths for files named in UTF-8, with one set of functions for Windows
 * and one for other platforms; both report failure just as the C library call beneath them does.
 */
#include "named_files.h"

#if defined(_WIN32)
#include <cwchar>

#include "text/utf16.h"
#endif

namespace discveil::view {

#if defined(_WIN32)

namespace {

// wchar_t holds 16 bits on Windows, so each UTF-16 unit is copied into one wide character
// unchanged.
std::wstring wide(const std::string& utf8) {
    const std::u16string units = utf16FromUtf8(utf8);
    return std::wstring(units.begin(), units.end());
}

}  // namespace

std::FILE* openNamed(const std::string& name, const char* mode) {
    return _wfopen(wide(name).c_str(), wide(mode).c_str());
}

int removeNamed(const std::string& name) { return _wremove(wide(name).c_str()); }

std::filesystem::path pathNamed(const std::string& name) {
    return std::filesystem::path(wide(name));
}

#else

std::FILE* openNamed(const std::string& name, const char* mode) {
    return std::fopen(name.c_str(), mode);
}

int removeNamed(const std::string& name) { return std::remove(name.c_str()); }

std::filesystem::path pathNamed(const std::string& name) { return std::filesystem::path(name); }

#endif

}  // namespace discveil::view
