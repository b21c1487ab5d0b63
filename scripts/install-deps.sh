#!/usr/bin/env bash
# Installs what the suite needs to build and test on Debian 12, as root.
# librsvg2-common:i386 is the SVG image loader of the 32-bit GTK: its themes
# draw check boxes and radio bullets from SVG files (without it, each such
# drawing is a warning on standard error).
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
  xvfb xauth xdotool xclip imagemagick x11-utils poppler-utils time
bash "$(dirname "$0")/enable-i386.sh"
