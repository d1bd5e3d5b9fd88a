#!/bin/sh
# Installs what the Windows build needs on Debian 12: the mingw-w64 cross
# compiler (posix thread model), Wine (64-bit only), GoogleTest's sources,
# which the cross build compiles itself, and the locale sources (package
# locales), from which the package test makes the ja_JP.UTF-8 locale that
# runs Wine as a Japanese Windows. Does nothing if all are present.
# Run as root, or as a user who may use sudo.
set -eu

# --no-install-recommends keeps Wine from pulling in GL, sound, fonts and
# gstreamer (about 230 MB less); a console program under Wine needs none.
exec "$(dirname "$0")/apt-install.sh" install-deps-windows g++-mingw-w64-x86-64-posix wine wine64 googletest locales
