#!/usr/bin/env bash
# Builds the whole suite with the undefined-behaviour sanitizer in
# ./build-ubsan and runs its tests there; any undefined behaviour that a
# program meets ends it with a report, so the test that ran it fails.
# (The address sanitizer does not run for 32-bit programs under the i386
# emulator; this build stands in for it.)
#
#   scripts/ubsan.sh [ctest arguments...]     e.g. -R Conformance
#
# It takes much longer than the plain build and stays out of CI's run.
set -euo pipefail
cd "$(dirname "$0")/.."
flags="-fsanitize=undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-ubsan -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=undefined"
cmake --build build-ubsan -j"${UBSAN_JOBS:-$(nproc)}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-ubsan
ctest --output-on-failure -j"${UBSAN_JOBS:-$(nproc)}" "$@"
