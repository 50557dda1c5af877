#!/bin/sh
# Installs the Debian packages that building, running and testing Pellix need.
# Safe to run again: apt-get skips what is already installed.
set -e
# Tcl/Tk are linked statically (tcl8.6-dev/tk8.6-dev ship libtcl8.6.a, libtk8.6.a and the
# stub libraries), with the X11, Xft, fontconfig, FreeType and zlib libraries they need.
# libharfbuzz-dev, libfreetype-dev and libfontconfig-dev shape and draw Tibetan script;
# fonts-tibetan-machine (Tibetan Machine Uni) and fonts-noto-core (Noto Serif Tibetan)
# are the Tibetan fonts it looks for.
# librsvg2-bin renders the icon's PNG sizes; file and dpkg-dev let cpack build the .deb.
PKGS="build-essential cmake pkg-config tcl-dev tk-dev tcl8.6-dev tk8.6-dev libx11-dev libxext-dev
  libxss-dev libxft-dev libfontconfig-dev libfreetype-dev libharfbuzz-dev libutf8proc-dev zlib1g-dev libgtest-dev
  xvfb xauth x11-utils librsvg2-bin file dpkg-dev fonts-tibetan-machine fonts-noto-core"
# Tests also validate the desktop entry and the AppStream file; tk8.6 brings wish.
[ "$1" = "--test" ] && PKGS="$PKGS clang libclang-rt-14-dev ripgrep imagemagick xdotool strace tk8.6
  desktop-file-utils appstream"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
