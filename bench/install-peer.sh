#!/bin/sh
# Installs what the Shapely peer of bench/compare-peer.sh needs from Debian:
# Shapely (1.8.5 on Debian 12, on GEOS) and NumPy for Debian's own python3.
# Packages already installed are left alone, so it can run any number of
# times. Run as root, or as a user who may use sudo.
#   bench/install-peer.sh
set -eu
packages="python3 python3-shapely python3-numpy"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $p"
  fi
done
if [ -z "$missing" ]; then
  echo "peer: all present ($packages)"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "peer: installing$missing"
$sudo apt-get update
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
