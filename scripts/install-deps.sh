#!/bin/sh
# Installs what building and testing discveil needs on Debian 12.
#   scripts/install-deps.sh            compiler, CMake, GoogleTest, Python
#   scripts/install-deps.sh all        also Wine and mingw-w64, clang and
#                                      valgrind, and Chromium for the preview
# Does nothing for packages already present. Run as root, or as a user who
# may use sudo.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

packages="g++ cmake make libgtest-dev googletest python3"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  echo "install-deps: installing$missing"
  $sudo apt-get update
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
else
  echo "install-deps: all present ($packages)"
fi

if [ "${1:-}" = "all" ]; then
  for extra in windows robustness view; do
    if [ -x "$here/install-deps-$extra.sh" ]; then "$here/install-deps-$extra.sh"; fi
  done
fi
