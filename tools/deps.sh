#!/bin/sh
# Installs the Debian packages that building, running and testing Pellix need.
# Safe to run again: apt-get skips what is already installed.
set -e
# libharfbuzz-dev, libfreetype-dev and libfontconfig-dev shape and draw Tibetan script;
# fonts-tibetan-machine (Tibetan Machine Uni) and fonts-noto-core (Noto Serif Tibetan)
# are the Tibetan fonts it looks for.
PKGS="build-essential cmake pkg-config tcl-dev tk-dev libx11-dev libgtest-dev xvfb xauth x11-utils
  libharfbuzz-dev libfreetype-dev libfontconfig-dev fonts-tibetan-machine fonts-noto-core"
[ "$1" = "--test" ] && PKGS="$PKGS clang libclang-rt-14-dev ripgrep imagemagick xdotool strace tk8.6"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
