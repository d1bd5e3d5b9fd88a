// Files opened by the names the user typed, kept in UTF-8 inside the tool.
//
// On Windows a name goes to the file system through the wide-character
// (UTF-16) calls, so that a name outside the console's code page opens the
// file it names; elsewhere the bytes are the name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace discveil::view {

std::FILE* openNamed(const std::string& name, const char* mode);
int removeNamed(const std::string& name);
std::filesystem::path pathNamed(const std::string& name);

}  // namespace discveil::view
