#!/bin/sh
# Installs the Debian packages given that are not installed yet, without
# their recommendations. Run as root, or as a user who may use sudo.
#   scripts/install/apt-install.sh LABEL PACKAGE...
set -eu
label=$1
shift

missing=""
for p in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $p"
  fi
done
if [ -z "$missing" ]; then
  echo "$label: all present ($*)"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "$label: installing$missing"
# Another installer may hold apt's lock: wait for it rather than fail.
lock="-o DPkg::Lock::Timeout=900"
# shellcheck disable=SC2086
$sudo apt-get $lock update
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get $lock install -y --no-install-recommends $missing
