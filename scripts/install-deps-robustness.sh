#!/bin/sh
# Installs what the robustness stages need on Debian 12: clang with its
# libFuzzer and sanitizer runtimes (scripts/fuzz.sh), valgrind
# (scripts/valgrind-run.sh), GNU time for the peak-memory figures of the
# fault tests, and python3 for those tests. Does nothing for packages
# already present. Run as root, or as a user who may use sudo.
set -eu

packages="clang libclang-rt-14-dev valgrind time python3"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $p"
  fi
done
if [ -z "$missing" ]; then
  echo "install-deps-robustness: all present ($packages)"
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "install-deps-robustness: installing$missing"
$sudo apt-get update
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
