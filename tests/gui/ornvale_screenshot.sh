#!/usr/bin/env bash
# Runs the interactive simulator on the X display that with_xvfb.sh gives it,
# waits until its start script has made READY_FILE in SCRATCH_DIR and the
# screen has stopped changing, keeps the screen as SCRATCH_DIR/screenshot.png
# and .ppm, and ends the program. Reports "ready" or "not ready", then
# "exit N".
# With NEXT_KEYS set, before the program is ended: its words are sent to the
# main frame with xdotool one by one, a second apart; then, once the file
# NEXT_READY exists, the screen is kept again as screenshot2.png and .ppm
# and "ready 2" or "not ready 2" is reported.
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

# Waits for the file; false when the time is up or the program has ended.
wait_for() {
    local deadline=$((SECONDS + wait_seconds))
    until [ -e "$dir/$1" ]; do
        if [ $SECONDS -ge $deadline ] || ! kill -0 $pid 2>/dev/null; then return 1; fi
        sleep 0.5
    done
}

# What the run changed is painted once two screenshots a second apart agree.
keep_screen() {
    import -window root "$dir/$1.png"
    local deadline=$((SECONDS + wait_seconds)) before
    while [ $SECONDS -lt $deadline ]; do
        sleep 1
        before=$(md5sum <"$dir/$1.png")
        import -window root "$dir/$1.png"
        [ "$before" = "$(md5sum <"$dir/$1.png")" ] && break
    done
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
    xdotool windowfocus --sync "$window" 2>/dev/null
    for key in $NEXT_KEYS; do
        xdotool key --clearmodifiers "$key"
        sleep 1
    done
    if ! wait_for "$NEXT_READY"; then
        echo "not ready 2"
        finish
    fi
    echo "ready 2"
    keep_screen screenshot2
fi
finish
