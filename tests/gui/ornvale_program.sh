# Shell functions of the session scripts (ornvale_session.sh,
# ornvale_actions.sh, ornvale_screenshot.sh) and of the helper a start
# script runs (ornvale_keys.sh) for the program they drive: starting it,
# polling for a state with an end, sending input once the program can take
# it, and ending it with a report that keeps what the program itself said.

# Starts PROGRAM with ARGS in the background, its output in DIR/stdout.txt
# and DIR/stderr.txt. Sets pid and program_dir.
start_program() {
    local program=$1
    program_dir=$2
    shift 2
    "$program" "$@" >"$program_dir/stdout.txt" 2>"$program_dir/stderr.txt" &
    pid=$!
}

# True while the program runs. The helper that a start script runs
# replaces it: its program is its parent.
program_runs() { kill -0 "$pid" 2>/dev/null; }
program_ended() { ! program_runs; }

# The wall clock in milliseconds.
now_ms() {
    local t=${EPOCHREALTIME/[.,]/}
    echo $((10#${t:0:-3}))
}

# The one poll of every wait: runs COMMAND every 100 ms until it succeeds
# (true), the program has ended or SECONDS_ALLOWED have passed (false).
# Usage: poll_for SECONDS_ALLOWED COMMAND [ARGS...]
poll_for() {
    local deadline=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        [ "$(now_ms)" -ge $deadline ] && return 1
        program_runs || return 1
        sleep 0.1
    done
}

# True unless the program's main thread, which draws, is running or waiting
# for the processor: one that waits in its event loop has handled what it
# was sent and drawn what it was asked to. Where the program is not known,
# true.
main_thread_idle() {
    local stat
    [ -n "${pid:-}" ] || return 0
    read -r stat <"/proc/$pid/stat" 2>/dev/null || return 0
    stat=${stat##*) }
    [ "${stat%% *}" != R ]
}

# Sampled by a poll: true once the main thread has been idle at every
# sample for three seconds. Input sent that long ago that has changed
# nothing was lost (a window not yet ready for it drops it), so it may be
# sent again. Clear quiet_since before the poll.
quiet_since=
quiet() {
    if ! main_thread_idle; then
        quiet_since=
        return 1
    fi
    [ -n "$quiet_since" ] || quiet_since=$(now_ms)
    [ $(($(now_ms) - quiet_since)) -ge 3000 ]
}
state_or_quiet() { "$@" || quiet; }

# Waits up to SECONDS_ALLOWED until COMMAND succeeds or the program has
# gone quiet without it; true when COMMAND succeeded.
# Usage: await SECONDS_ALLOWED COMMAND [ARGS...]
await() {
    local seconds=$1
    shift
    quiet_since=
    poll_for "$seconds" state_or_quiet "$@"
    "$@"
}

# Sends input with SEND (a command) until COMMAND succeeds: again each time
# the program has gone quiet without it. False after SECONDS_ALLOWED.
# Usage: send_until SECONDS_ALLOWED SEND COMMAND [ARGS...]
send_until() {
    local deadline=$(($(now_ms) + $1 * 1000)) send=$2
    shift 2
    until "$@"; do
        [ "$(now_ms)" -ge $deadline ] && return 1
        program_runs || return 1
        $send
        await "$(((deadline - $(now_ms)) / 1000 + 1))" "$@"
    done
}

# The visible top-level windows but tooltips, sorted: a key that opens or closes a
# menu or a dialog changes them. A tooltip comes and goes by itself while
# the pointer rests on a tool (after a click on it): taken for a menu, it
# would have the menu's letter sent nowhere.
visible_windows() {
    local w
    for w in $(xdotool search --maxdepth 1 --onlyvisible --name '' 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP || echo "$w"
    done | sort | tr '\n' ' '
}
windows_changed_from() { [ "$(visible_windows)" != "$1" ]; }

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
focused() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]; }

# Gives WINDOW the keyboard focus. A busy or loaded program may not confirm
# it for a while; the wait is short because takes_input asks again.
focus_window() {
    timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
}

# True once WINDOW takes input: it is viewable, has the keyboard focus and
# the program has handled what came before.
takes_input() {
    viewable "$1" || return 1
    focused "$1" || focus_window "$1"
    focused "$1" && main_thread_idle
}

# Waits until WINDOW takes input (see takes_input); false after
# SECONDS_ALLOWED.
# Usage: wait_for_input SECONDS_ALLOWED WINDOW
wait_for_input() { poll_for "$1" takes_input "$2"; }

# Sends KEY to WINDOW once it takes input.
# Usage: key_to SECONDS_ALLOWED WINDOW KEY
key_to() {
    wait_for_input "$1" "$2" || return 1
    xdotool key --clearmodifiers "$3"
}

# Clicks BUTTON at (X, Y) of WINDOW once it takes input, the pointer moved
# there first and its arrival handled.
# Usage: click_in SECONDS_ALLOWED WINDOW X Y BUTTON
click_in() {
    wait_for_input "$1" "$2" || return 1
    # --sync waits for the pointer to arrive; it may miss a pointer that
    # is there already, hence the bound.
    timeout 10 xdotool mousemove --sync --window "$2" "$3" "$4"
    poll_for "$1" main_thread_idle || return 1
    xdotool click "$5"
}

# The items the program reports where it draws them (ORNVALE_TEST_ITEMS,
# see gui/test_items.h): a test clicks a row or a box where the program
# drew it, whatever size the fonts of the machine give the rows.
# The report's line of ITEM in the window titled TITLE, or nothing.
# Usage: item_line TITLE ITEM
item_line() {
    awk -F'\t' -v title="$1" -v item="$2" '$1 == title && $2 == item { line = $0 } END { if (line != "") print line }' \
        "$ORNVALE_TEST_ITEMS" 2>/dev/null
}
item_reported() { [ -n "$(item_line "$1" "$2")" ]; }
# True when the state reported for ITEM is STATE ("1" a ticked box).
item_state_is() { [ "$(item_line "$1" "$2" | cut -f3)" = "$3" ]; }

# Clicks BUTTON in ITEM of the window titled TITLE, once the program has
# reported it and the window takes input: DX pixels from the item's left
# edge (a time in the waves) and DY from its top, each by default at the
# item's middle.
# Usage: click_item SECONDS_ALLOWED BUTTON TITLE ITEM [DX [DY]]
click_item() {
    local x y w h window
    poll_for "$1" item_reported "$3" "$4" || return 1
    read -r x y w h <<<"$(item_line "$3" "$4" | cut -f4)"
    window=$(xdotool search --onlyvisible --name "^$3\$" 2>/dev/null | head -1)
    [ -n "$window" ] || return 1
    click_in "$1" "$window" $((x + ${5:-$((w / 2))})) $((y + ${6:-$((h / 2))})) "$2"
}

# Clicks ITEM of the window titled TITLE until the program reports it in
# STATE: again each time the program has gone quiet without the change (a
# window not yet ready drops a click). False after SECONDS_ALLOWED.
# Usage: click_item_until SECONDS_ALLOWED TITLE ITEM STATE
click_item_until() {
    item_title=$2 item_name=$3
    send_until "$1" click_item_once item_state_is "$2" "$3" "$4"
}
click_item_once() { click_item 10 1 "$item_title" "$item_name"; }

# Sends KEY to WINDOW until the visible windows change (a menu or a dialog
# opens or closes): again each time the program has gone quiet without a
# change. False after SECONDS_ALLOWED.
# Usage: key_changing_windows SECONDS_ALLOWED WINDOW KEY
key_changing_windows() {
    local before
    before=$(visible_windows)
    key_window=$2 key_sent=$3
    send_until "$1" send_key windows_changed_from "$before"
}
send_key() { key_to 10 "$key_window" "$key_sent"; }

# Waits up to SECONDS_ALLOWED (default 0) for the program to end by itself,
# then ends it, and reports on standard output "still running" when it had
# to be ended or "ended by itself", then "exit N". When its status is not 0,
# its standard error is copied to ours, so that a test's failure report
# holds the program's own words.
# Usage: end_program [SECONDS_ALLOWED]
end_program() {
    local status
    poll_for "${1:-0}" program_ended
    if program_runs; then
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
