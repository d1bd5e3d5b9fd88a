// The run driver: switches, the exchange-file protocol and exit statuses.
#pragma once

namespace discveil {

// One whole run in the current directory; returns the exit status.
int runProgram(int argc, char** argv);

}  // namespace discveil
