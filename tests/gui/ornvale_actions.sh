#!/usr/bin/env bash
# Runs the interactive simulator on the X display that with_xvfb.sh gives it,
# waits until its start script has made READY_FILE in SCRATCH_DIR, then
# carries out the actions of ACTIONS_FILE one a line and reports on
# standard output what each found; at the end the program is ended and
# "exit N" reported.
# Usage: ornvale_actions.sh ORNVALE SCRATCH_DIR READY_FILE ACTIONS_FILE [ARGS...]
# Actions (NAME is a window title, matched whole; it ends the line):
#   key KEYS         sends keys to the main frame
#   wait NAME        reports "shown NAME" or "missing NAME"
#   gone NAME        reports "gone NAME" or "still NAME"
#   click X Y BUTTON NAME  clicks with BUTTON (1 left, 3 right) at (X, Y) of
#                    the window's client area
#   tick X Y NAME    clicks the left button at (X, Y) of the window until its
#                    picture changes (a box ticked): again each time the
#                    program has gone quiet without a change, as a window
#                    not yet ready drops a click; reports "no tick at X Y"
#                    when it never changed
#   menu KEY ITEM    opens a menu of the main frame with KEY, then picks ITEM
#   shot FILE        waits until the screen stops changing; keeps FILE.png and FILE.ppm
#   settle           waits until the screen stops changing
#   touch FILE       makes FILE in SCRATCH_DIR (a start script may wait for it)
#   made FILE        reports "made FILE" or "no FILE" once it exists or the wait ends
# Environment: WAIT_SECONDS, how long to wait for each step (default 240).
set -u
program=$1 dir=$2 ready=$3 actions=$4
shift 4
wait_seconds=${WAIT_SECONDS:-240}

. "$(dirname "$0")/ornvale_program.sh"
start_program "$program" "$dir" "$@"

finish() {
    end_program
    exit 0
}

poll() { poll_for "$wait_seconds" "$@"; }

exists() { [ -e "$dir/$1" ]; }
ready_file() { exists "$ready"; }
window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
shown() { [ -n "$(window_of "$1")" ]; }
hidden() { [ -z "$(window_of "$1")" ]; }

settle() { keep_settled_screen "$dir/settle.png" "$wait_seconds"; }

# The picture of a window, as a checksum.
window_picture() { import -window "$1" png:- 2>/dev/null | md5sum; }
picture_changed_from() { [ "$(window_picture "$tick_window")" != "$1" ]; }
send_tick() { click_in 10 "$tick_window" "$tick_x" "$tick_y" 1; }

if ! poll ready_file; then
    echo "not ready"
    finish
fi
echo "ready"
main=$(window_of Tessaron.*)

while read -r action rest; do
    read -r a b c d <<<"$rest"
    case "$action" in
    key)
        key_to "$wait_seconds" "$main" "$a" || echo "no input to the main frame"
        ;;
    menu)
        # The menu key is sent again while the menu stays closed (a frame
        # not yet ready loses it).
        key_changing_windows "$wait_seconds" "$main" "$a" || echo "no menu $a"
        xdotool key --clearmodifiers "$b"
        ;;
    touch)
        touch "$dir/$a"
        ;;
    made)
        if poll exists "$a"; then echo "made $a"; else echo "no $a"; fi
        ;;
    wait)
        if poll shown "$rest"; then echo "shown $rest"; else echo "missing $rest"; fi
        ;;
    gone)
        if poll hidden "$rest"; then echo "gone $rest"; else echo "still $rest"; fi
        ;;
    click)
        window=$(window_of "$d")
        if [ -z "$window" ]; then
            echo "no window $d"
            continue
        fi
        click_in "$wait_seconds" "$window" "$a" "$b" "$c" || echo "no input to $d"
        ;;
    tick)
        # The window's title is the rest of the line and may hold spaces.
        tick_title="$c${d:+ $d}"
        tick_window=$(window_of "$tick_title")
        if [ -z "$tick_window" ]; then
            echo "no window $tick_title"
            continue
        fi
        tick_x=$a tick_y=$b
        settle
        before=$(window_picture "$tick_window")
        send_until "$wait_seconds" send_tick picture_changed_from "$before" || echo "no tick at $a $b"
        ;;
    shot)
        settle
        cp "$dir/settle.png" "$dir/$a.png"
        convert "$dir/$a.png" "$dir/$a.ppm"
        ;;
    settle)
        settle
        ;;
    esac
done <"$actions"
finish
