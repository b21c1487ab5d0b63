#!/usr/bin/env bash
# Installs, builds, and runs every test of the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
# EMULATE_I386=1 runs the tests with the i386 emulator forced (see
# with-emulated-i386.sh), as on a machine without native 32-bit support.
if [ "${EMULATE_I386:-}" = 1 ]; then
  exec bash ../scripts/with-emulated-i386.sh ctest --output-on-failure -j"$(nproc)"
fi
ctest --output-on-failure -j"$(nproc)"
