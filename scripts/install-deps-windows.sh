#!/bin/sh
# Installs what the Windows build needs on Debian 12: the mingw-w64 cross
# compiler (posix thread model), Wine (64-bit only) and GoogleTest's sources,
# which the cross build compiles itself. Does nothing if all are present.
# Run as root, or as a user who may use sudo.
set -eu

packages="g++-mingw-w64-x86-64-posix wine wine64 googletest"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $p"
  fi
done
if [ -z "$missing" ]; then
  echo "install-deps-windows: all present ($packages)"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "install-deps-windows: installing$missing"
$sudo apt-get update
# --no-install-recommends keeps Wine from pulling in GL, sound, fonts and
# gstreamer (about 230 MB less); a console program under Wine needs none.
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
