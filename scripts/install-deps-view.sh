#!/bin/sh
# Installs what the picture test of discveil-view needs on Debian 12:
# Chromium, which renders the SVG to a PNG headless, and a font for the
# picture's legend. Does nothing if both are present.
# Run as root, or as a user who may use sudo.
set -eu

packages="chromium fonts-dejavu-core"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $p"
  fi
done
if [ -z "$missing" ]; then
  echo "install-deps-view: all present ($packages)"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "install-deps-view: installing$missing"
$sudo apt-get update
# --no-install-recommends: headless rendering needs none of the desktop
# services (avahi, printing, notifications) that Chromium recommends.
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
