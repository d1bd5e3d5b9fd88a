#!/bin/sh
# Installs what the picture test of discveil-view needs on Debian 12:
# Chromium, which renders the SVG to a PNG headless, and a font for the
# picture's legend. Does nothing if both are present.
# Run as root, or as a user who may use sudo.
set -eu

# --no-install-recommends: headless rendering needs none of the desktop
# services (avahi, printing, notifications) that Chromium recommends.
exec "$(dirname "$0")/apt-install.sh" install-deps-view chromium fonts-dejavu-core
