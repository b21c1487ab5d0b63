#!/usr/bin/env bash
# Installs what the suite needs to build and test on Debian 12, as root.
# librsvg2-common:i386 is the SVG image loader of the 32-bit GTK: its themes
# draw check boxes and radio bullets from SVG files (without it, each such
# drawing is a warning on standard error). openbox and twm are the window
# managers of the window tests that run the simulator as a desktop shows
# it: openbox reports the size of the decorations it draws, twm does not.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -q
apt-get install -y -q --no-install-recommends \
  cmake make g++ gcc g++-multilib gcc-multilib binutils \
  libgtest-dev:i386 libgmock-dev:i386 \
  ghdl-common ghdl-mcode qemu-user-static \
  libwxgtk3.2-dev:i386 tcl8.6-dev:i386 tk8.6-dev:i386 \
  librsvg2-common:i386 \
  xvfb xauth xdotool xclip imagemagick x11-utils poppler-utils time \
  openbox twm
bash "$(dirname "$0")/enable-i386.sh"
# On a machine that runs 32-bit programs only through the emulator, the
# packages' set-up steps above ran before it was registered: those that run
# a 32-bit program failed ("Exec format error") and left, among others, the
# 32-bit GTK's list of image loaders empty (no icons, no SVG theme images).
# They are finished now that 32-bit programs run.
dpkg --configure -a
loaders=/usr/lib/i386-linux-gnu/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders
if [ -x "$loaders" ]; then
  "$loaders" --update-cache
fi
