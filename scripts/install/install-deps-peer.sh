#!/bin/sh
# Installs what the peers of scripts/bench/compare-peer.sh need from Debian:
# Shapely (1.8.5 on Debian 12, on GEOS) and NumPy for Debian's own python3,
# and CGAL (5.5 on Debian 12, header-only, on GMP and MPFR) for the exact
# peer bench/peer_cgal.cpp, and Boost (header-only) for the R-tree that
# bench/reach_index_compare.cpp sets beside the reach index. Does nothing if
# they are present.
# Run as root, or as a user who may use sudo.
set -eu
exec "$(dirname "$0")/apt-install.sh" install-deps-peer python3 python3-shapely python3-numpy \
  libcgal-dev libgmp-dev libmpfr-dev libboost-dev
