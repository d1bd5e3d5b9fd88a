#!/bin/sh
# Installs what the robustness stages need on Debian 12: clang with its
# libFuzzer and sanitizer runtimes (scripts/fuzz.sh), valgrind
# (scripts/ci/valgrind-run.sh), GNU time for the peak-memory figures of the
# fault tests, and python3 for those tests. Does nothing for packages
# already present. Run as root, or as a user who may use sudo.
set -eu

exec "$(dirname "$0")/apt-install.sh" install-deps-robustness clang libclang-rt-14-dev valgrind time python3
