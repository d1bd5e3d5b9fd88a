#!/bin/sh
# Runs a Windows program under Wine, headless and quiet:  wine-run.sh prog.exe [args...]
#
# WINEDEBUG=-all keeps Wine's own diagnostics, and the Debian wrapper's hint
# about the missing 32-bit wine, off the program's standard error.
# WINEPREFIX defaults to the prefix that scripts/ci/windows-stage.sh creates for
# the `windows` preset; that script also starts the wineserver, so that no
# first-use message and no helper process reaches a test's output.
#
# Address-space randomisation is switched off for Wine (setarch -R) where the
# system allows it: with it on, about one start in 9000 failed here, silently
# with exit status 1 ("failed to map the shared user data", c0000018), when
# the kernel happened to put a mapping where Wine needs its fixed pages. With
# a fixed layout no start failed in 26000.
#
# The exit status of the program is passed through unchanged.
here=$(cd "$(dirname "$0")" && pwd)
export WINEDEBUG=-all
if [ -z "${WINEPREFIX:-}" ]; then
  mkdir -p "$here/../build/windows"
  WINEPREFIX=$(cd "$here/../build/windows" && pwd)/wineprefix
fi
export WINEPREFIX
if setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R wine "$@"
fi
exec wine "$@"
