// The run driver: switches, the exchange-file protocol and exit statuses.
#pragma once

namespace discveil {

// The exchange file may hold at most this many lines (254-character pieces).
inline constexpr unsigned kLineLimit = 50000;

// One whole run in the current directory; returns the exit status.
int runProgram(int argc, char** argv);

}  // namespace discveil
