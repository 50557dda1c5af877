#!/bin/sh
# Installs the Debian packages that building, running and testing Pellix need.
# Safe to run again: apt-get skips what is already installed.
set -e
PKGS="build-essential cmake tcl-dev tk-dev libx11-dev libutf8proc-dev libgtest-dev xvfb xauth x11-utils"
[ "$1" = "--test" ] && PKGS="$PKGS clang libclang-rt-14-dev ripgrep imagemagick xdotool strace"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
