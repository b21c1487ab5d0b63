# Shell functions of the session scripts (ornvale_session.sh,
# ornvale_actions.sh, ornvale_screenshot.sh) for the program they drive:
# starting it, polling for a state with an end, and ending it with a report
# that keeps what the program itself said. Sourced by those scripts.

# Starts PROGRAM with ARGS in the background, its output in DIR/stdout.txt
# and DIR/stderr.txt. Sets pid and program_dir.
start_program() {
    local program=$1
    program_dir=$2
    shift 2
    "$program" "$@" >"$program_dir/stdout.txt" 2>"$program_dir/stderr.txt" &
    pid=$!
}

# Polls COMMAND every half second until it succeeds (true), the program has
# ended or SECONDS_ALLOWED have passed (false).
# Usage: poll_for SECONDS_ALLOWED COMMAND [ARGS...]
poll_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        kill -0 $pid 2>/dev/null || return 1
        sleep 0.5
    done
}

# Waits up to SECONDS_ALLOWED (default 0) for the program to end by itself,
# then ends it, and reports on standard output "still running" when it had
# to be ended or "ended by itself", then "exit N". When its status is not 0,
# its standard error is copied to ours, so that a test's failure report
# holds the program's own words.
# Usage: end_program [SECONDS_ALLOWED]
end_program() {
    local deadline=$((SECONDS + ${1:-0})) status
    while kill -0 $pid 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
    if kill -0 $pid 2>/dev/null; then
        echo "still running"
        kill $pid
    else
        echo "ended by itself"
    fi
    wait $pid
    status=$?
    echo "exit $status"
    if [ $status -ne 0 ] && [ -s "$program_dir/stderr.txt" ]; then
        echo "the program's standard error (exit $status):" >&2
        cat "$program_dir/stderr.txt" >&2
    fi
}

# True unless the program's main thread, which draws, is running or waiting
# for the processor: one that waits in its event loop has drawn what it was
# asked to. Where the program is not known (a helper started by it), true.
main_thread_idle() {
    local stat
    [ -n "${pid:-}" ] || return 0
    read -r stat <"/proc/$pid/stat" 2>/dev/null || return 0
    stat=${stat##*) }
    [ "${stat%% *}" != R ]
}

# Keeps the screen in FILE (a .png) once the program has finished drawing:
# three screenshots a second apart agree and the program's main thread was
# idle at each (a starved program may leave the screen unchanged for seconds
# while it still has to paint). After SECONDS_ALLOWED the last screenshot is
# kept as it is.
# Usage: keep_settled_screen FILE SECONDS_ALLOWED
keep_settled_screen() {
    local deadline=$((SECONDS + $2)) before same=0
    import -window root "$1"
    while [ $SECONDS -lt $deadline ] && [ $same -lt 2 ]; do
        sleep 1
        before=$(md5sum <"$1")
        import -window root "$1"
        if [ "$before" = "$(md5sum <"$1")" ] && main_thread_idle; then same=$((same + 1)); else same=0; fi
    done
}

# Gives WINDOW the keyboard focus. A busy or loaded program may not confirm
# it for a while; the wait is short because the callers send their keys
# again when nothing came of them.
focus_window() {
    timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
}
