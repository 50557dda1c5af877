#!/bin/sh
# Installs the Debian package into a fresh Debian 12 (debootstrap, minimal) and runs it
# there: apt resolves the package's dependencies, then pellix --version, pellix-search, and,
# when DISPLAY names an X server (an Xvfb), the program itself started through a symlink
# from another directory, asked through Tk's send where it found its data.
# Not part of the tests (it needs root, the network to Debian's archive and a few minutes).
#
#   sh tools/check_deb_debian12.sh PACKAGE.deb [ROOT]     (ROOT default: build-debian12)
set -e
DEB=$(realpath "$1")
ROOT=${2:-build-debian12}
[ -f "$DEB" ] || { echo "usage: $0 PACKAGE.deb [ROOT]" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap
[ -x "$ROOT/bin/sh" ] || debootstrap --variant=minbase bookworm "$ROOT" http://deb.debian.org/debian

cleanup() {
  umount "$ROOT/tmp/.X11-unix" 2>/dev/null || true
  umount "$ROOT/proc" 2>/dev/null || true
}
trap cleanup EXIT
mount -t proc proc "$ROOT/proc"
cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
cp "$DEB" "$ROOT/tmp/pellix.deb"
chroot "$ROOT" sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/pellix.deb >/dev/null'

echo "== Tcl/Tk packages in the root (none expected):"
chroot "$ROOT" sh -c 'dpkg -l | grep -E "^ii +(libtcl|libtk|tcl8|tk8)" || echo none'
echo "== pellix --version (no display):"
chroot "$ROOT" env -u DISPLAY pellix --version
echo "== pellix-search, from /, with an empty home:"
chroot "$ROOT" sh -c 'mkdir -p /tmp/home && cd / && HOME=/tmp/home pellix-search -k phonetic "tashi delek"; echo "exit $?"; HOME=/tmp/home pellix-search -c -a anywhere buddha'

if [ -n "$DISPLAY" ] && command -v wish >/dev/null; then
  echo "== pellix started through /opt/links/pellix from /, asked where its data is:"
  mkdir -p "$ROOT/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$ROOT/tmp/.X11-unix"
  chroot "$ROOT" sh -c "mkdir -p /opt/links && ln -sf /usr/bin/pellix /opt/links/pellix && cd / && DISPLAY=$DISPLAY HOME=/tmp/home /opt/links/pellix >/tmp/pellix.log 2>&1 &"
  sleep 3
  echo 'puts [send pellix {list data $ResourcePath dictionary [getOpt DictPath] hits-ka [zolfen search ka A] tcl [info patchlevel] dialog [winfo exists .msg]}]; send -async pellix allDone; exit' | wish
  sleep 1
fi
