#!/usr/bin/env bash
# Starts thousands of short programs from many threads through the tests'
# program runner and reports any run that hung. Needs a built tree.
set -euo pipefail
cd "$(dirname "$0")/../build"
KQ_STRESS_RUN_TOOL=1 ./bin/run_tool_test --gtest_filter='RunToolTest.ManyThreads*'
