#!/usr/bin/env bash
# Runs the test in which one thread runs a design while another reads its
# value histories, under valgrind's thread checker (helgrind): it reports
# every access to the histories that the two threads make without a lock
# between them, and the script fails when it reports any error.
#
#   scripts/helgrind-history.sh [build directory]     default ./build
#
# The test binary must be built already (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
test_binary="$build/bin/watches_test"
if [ ! -x "$test_binary" ]; then
  echo "helgrind-history.sh: $test_binary not found; build first" >&2
  exit 2
fi
exec valgrind --tool=helgrind --error-exitcode=1 \
  "$test_binary" --gtest_filter='watches_test.a_reader_on_another_thread_*'
