#!/bin/sh
# Installs what building and testing discveil needs on Debian 12.
#   scripts/install/install-deps.sh            compiler, CMake, GoogleTest, Python
#   scripts/install/install-deps.sh all        also Wine and mingw-w64, clang and
#                                      valgrind, Chromium for the preview, and
#                                      clang-format
# Does nothing for packages already present. Run as root, or as a user who
# may use sudo.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

"$here/apt-install.sh" install-deps g++ cmake make libgtest-dev googletest python3

if [ "${1:-}" = "all" ]; then
  "$here/apt-install.sh" install-deps-format clang-format git
  for extra in windows robustness view; do
    if [ -x "$here/install-deps-$extra.sh" ]; then "$here/install-deps-$extra.sh"; fi
  done
fi
