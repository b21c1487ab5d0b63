#!/usr/bin/env bash
# Installs what the suite needs to build and test on Debian 12, as root.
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
  xvfb xauth xdotool xclip imagemagick x11-utils poppler-utils time
bash "$(dirname "$0")/enable-i386.sh"
