#!/usr/bin/env bash
# Runs a command with every 32-bit x86 program it starts handed to the i386
# user-mode emulator, also on a machine that runs them natively: checks that
# the suite works where the processor cannot. The emulator is registered in
# a private user and mount namespace, so nothing outside the command is
# affected and no root is needed.
# Usage: with-emulated-i386.sh COMMAND [ARGS...]
set -euo pipefail
emulator=/usr/bin/qemu-i386-static
[ -x "$emulator" ] || { echo "with-emulated-i386.sh: $emulator is not installed" >&2; exit 2; }
exec unshare --user --map-root-user --mount bash -c '
set -e
mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
printf "%s" ":qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$emulator"':F" \
    >/proc/sys/fs/binfmt_misc/register
exec "$@"' with-emulated-i386 "$@"
