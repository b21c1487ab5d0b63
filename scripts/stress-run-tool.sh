#!/usr/bin/env bash
# Starts thousands of short programs from many threads through the tests'
# program runner and reports any run that hung, as many times in a row as
# asked (default 1). Needs a built tree.
set -euo pipefail
cd "$(dirname "$0")/../build"
for ((i = 1; i <= ${1:-1}; ++i)); do
  ./bin/run_tool_test --gtest_filter='RunToolTest.ManyThreads*'
done
