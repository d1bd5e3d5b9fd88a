#!/bin/sh
# Installs what the Shapely peer of scripts/bench/compare-peer.sh needs from
# Debian: Shapely (1.8.5 on Debian 12, on GEOS) and NumPy for Debian's own
# python3. Does nothing if they are present.
# Run as root, or as a user who may use sudo.
set -eu
exec "$(dirname "$0")/apt-install.sh" install-deps-peer python3 python3-shapely python3-numpy
