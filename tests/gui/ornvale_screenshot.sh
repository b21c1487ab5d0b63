#!/usr/bin/env bash
# Runs the interactive simulator on the X display that with_xvfb.sh gives it,
# waits until its start script has made READY_FILE in SCRATCH_DIR and the
# screen has stopped changing, keeps the screen as SCRATCH_DIR/screenshot.png
# and .ppm, and ends the program. Reports "ready" or "not ready", then
# "exit N".
# With NEXT_KEYS set, before the program is ended: its words are sent to the
# main frame with xdotool one by one, each once the one before has opened or
# closed a menu; then, once the file
# NEXT_READY exists, the screen is kept again as screenshot2.png and .ppm
# and "ready 2" or "not ready 2" is reported.
# Usage: ornvale_screenshot.sh ORNVALE SCRATCH_DIR READY_FILE [ARGS...]
# Environment: WAIT_SECONDS, how long to wait for each step (default 240).
set -u
program=$1 dir=$2 ready=$3
shift 3
wait_seconds=${WAIT_SECONDS:-240}

. "$(dirname "$0")/ornvale_program.sh"
start_program "$program" "$dir" "$@"

finish() {
    end_program
    exit 0
}

# Waits for the file; false when the time is up or the program has ended.
exists() { [ -e "$dir/$1" ]; }
wait_for() { poll_for "$wait_seconds" exists "$1"; }

# What the run changed is painted once the screen has settled.
keep_screen() {
    keep_settled_screen "$dir/$1.png" "$wait_seconds"
    convert "$dir/$1.png" "$dir/$1.ppm"
}

if ! wait_for "$ready"; then
    echo "not ready"
    finish
fi
echo "ready"
keep_screen screenshot

if [ -n "${NEXT_KEYS:-}" ]; then
    window=$(xdotool search --onlyvisible --name '^Tessaron' | head -1)
    # Each key opens or closes a menu: the next waits until it has.
    for key in $NEXT_KEYS; do
        key_changing_windows 60 "$window" "$key" || echo "no change by $key"
    done
    if ! wait_for "$NEXT_READY"; then
        echo "not ready 2"
        finish
    fi
    echo "ready 2"
    keep_screen screenshot2
fi
finish
