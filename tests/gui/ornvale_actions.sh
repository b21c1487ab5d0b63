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
#   click_item BUTTON ITEM NAME  clicks with BUTTON at the centre of ITEM
#                    of the window, where the program reported drawing it
#                    ("block:top/u1", "signal:v", "trace:v"; see
#                    gui/test_items.h); reports "no item ITEM" when it was
#                    never reported or took no click
#   tick ITEM NAME   clicks the box ITEM ("watch:v", "trace:v") until the
#                    program reports it ticked: again each time the program
#                    has gone quiet without it, as a window not yet ready
#                    drops a click; reports "no tick ITEM" when it never was
#   said TEXT        reports "said TEXT" once the program's standard error
#                    holds TEXT (a message box's text), or "no message TEXT"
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
export ORNVALE_TEST_ITEMS="$dir/items.txt"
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
said() { grep -qF -- "$1" "$dir/stderr.txt"; }

settle() { keep_settled_screen "$dir/settle.png" "$wait_seconds"; }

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
    said)
        if poll said "$rest"; then echo "said $rest"; else echo "no message $rest"; fi
        ;;
    click_item)
        # The window's title is the rest of the line and may hold spaces.
        read -r _ _ item_title <<<"$rest"
        click_item "$wait_seconds" "$a" "$item_title" "$b" || echo "no item $b"
        ;;
    tick)
        read -r _ item_title <<<"$rest"
        click_item_until "$wait_seconds" "$item_title" "$a" 1 || echo "no tick $a"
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
