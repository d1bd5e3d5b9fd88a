// What a person typing the program's name at the console can ask for: the
// usage text or the version. Neither is a switch; both are answered before
// any switch is read or any file is touched.
#pragma once

namespace discveil {

enum class ConsoleRequest { none, help, version };

// The first argument after the program name that is exactly "--help", "-?"
// or "/?" (help), or "--version" or "-V" (version), decides; any other
// argument, "-help" and "-v" included, keeps its meaning as a switch.
ConsoleRequest consoleRequest(int argc, const char* const* argv);

// The usage text: what the program does, its files, switches, limits and
// exit statuses.
const char* usageText();

// "discveil <version>\n", the version being the project's one version number.
const char* versionText();

}  // namespace discveil
