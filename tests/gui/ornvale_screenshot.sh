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
wait_seconds=${WAIT_SECONDS:-240}

"$program" "$@" >"$dir/stdout.txt" 2>"$dir/stderr.txt" &
pid=$!

finish() {
    kill $pid 2>/dev/null
    wait $pid
    echo "exit $?"
    exit 0
}

deadline=$((SECONDS + wait_seconds))
until [ -e "$dir/$ready" ]; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 $pid 2>/dev/null; then
        echo "not ready"
        finish
    fi
    sleep 0.5
done
echo "ready"

# What the run changed is painted once two screenshots a second apart agree.
import -window root "$dir/screenshot.png"
deadline=$((SECONDS + wait_seconds))
while [ $SECONDS -lt $deadline ]; do
    sleep 1
    before=$(md5sum <"$dir/screenshot.png")
    import -window root "$dir/screenshot.png"
    [ "$before" = "$(md5sum <"$dir/screenshot.png")" ] && break
done
convert "$dir/screenshot.png" "$dir/screenshot.ppm"
finish
