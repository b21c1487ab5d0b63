#!/usr/bin/env bash
# Runs the interactive simulator on the X display that with_xvfb.sh gives it,
# waits until its start script has made READY_FILE in SCRATCH_DIR and the
# screen has stopped changing, keeps the screen as SCRATCH_DIR/screenshot.png
# and .ppm, and ends the program. Reports "ready" or "not ready", then
# "exit N".
# Usage: ornvale_screenshot.sh ORNVALE SCRATCH_DIR READY_FILE [ARGS...]
# Environment: WAIT_SECONDS, how long to wait for each step (default 240).
set -u
program=$1 dir=$2 ready=$3
shift 3
echo "shot screenshot" >"$dir/screenshot_actions.txt"
exec "$(dirname "$0")/ornvale_actions.sh" "$program" "$dir" "$ready" "$dir/screenshot_actions.txt" "$@"
