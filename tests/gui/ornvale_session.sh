#!/usr/bin/env bash
# Runs one session of the interactive simulator on the X display that
# with_xvfb.sh gives it, and reports what a user would see on standard output:
#   window W H X Y    the main frame's geometry, from xwininfo
#   frame W H X Y     the same with what a window manager drew around it
#                     (its title and border), once the screen has settled
#   pixel X Y R G B   colours of the screenshot at the probes asked for
#   exit N            how the program ended
# Usage: ornvale_session.sh ORNVALE SCRATCH_DIR [KEYS...] -- [ARGS...]
# Each KEYS word is sent to the main frame with xdotool after it is shown
# (and the screenshot taken), but "wait:NAME", which waits for a window
# named NAME; ARGS go to the program. Environment:
#   PROBES="x,y x,y"  pixels to report from SCRATCH_DIR/screenshot.png
#   WAIT_SECONDS      how long to wait for each step (default 300)
#   KEY_SECONDS       how long a key may take to change what is shown (default 60)
#   EXIT_SECONDS      how long to wait for the program to end (default WAIT_SECONDS)
#   WINDOW_NAME       the window to wait for (default the main frame, ^Tessaron$)
#   CHECK_ABSENT      a window name reported as "present NAME" or "absent NAME"
#   AFTER_KEYS_WINDOW a window name waited for after the keys, reported as
#                     "shown NAME" or "missing NAME"
#   FRAME_ON_SCREEN   when set, "frame" is reported once it lies within the
#                     screen (1280 x 1024), or as it is when the wait ends
set -u
program=$1 dir=$2
shift 2
keys=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do keys+=("$1"); shift; done
[ $# -gt 0 ] && shift
wait_seconds=${WAIT_SECONDS:-300}
key_seconds=${KEY_SECONDS:-60}
exit_seconds=${EXIT_SECONDS:-$wait_seconds}
window_name=${WINDOW_NAME:-^Tessaron\$}

. "$(dirname "$0")/ornvale_program.sh"
start_program "$program" "$dir" "$@"

# Polls until the command succeeds, the program ends or the time is up.
poll() {
    poll_for "$wait_seconds" "$@"
}

window_shown() {
    window=$(xdotool search --onlyvisible --name "$window_name" 2>/dev/null | head -1)
    [ -n "$window" ]
}

# A frame is painted once its menu bar shows: the screenshot's pixel there
# is no longer the root window's.
painted() {
    import -window root "$dir/screenshot.png" 2>/dev/null || return 1
    local inside outside
    inside=$(convert "$dir/screenshot.png" -format "%[pixel:p{$((x + 5)),$((y + 5))}]" info: 2>/dev/null)
    outside=$(convert "$dir/screenshot.png" -format "%[pixel:p{1270,1010}]" info: 2>/dev/null)
    [ -n "$inside" ] && [ "$inside" != "$outside" ]
}

if ! poll window_shown; then
    echo "no window"
    end_program
    exit 0
fi
# The geometry once the window is mapped and the server reports all of it
# (a loaded machine may show the window before it can be measured).
measured() {
    local info
    info=$(xwininfo -id "$window" 2>/dev/null) || return 1
    grep -q "Map State: IsViewable" <<<"$info" || return 1
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    [ -n "$x" ] && [ -n "$y" ] && [ -n "$w" ] && [ -n "$h" ]
}
if ! poll measured; then
    echo "not measured"
    end_program
    exit 0
fi
echo "window $w $h $x $y"

# The probes are read once the panes have finished drawing.
if poll painted; then
    keep_settled_screen "$dir/screenshot.png" "$wait_seconds"
    for probe in ${PROBES:-}; do
        px=${probe%,*} py=${probe#*,}
        colour=$(convert "$dir/screenshot.png" -format "%[fx:int(255*p{$px,$py}.r)] %[fx:int(255*p{$px,$py}.g)] %[fx:int(255*p{$px,$py}.b)]" info:)
        echo "pixel $px $py $colour"
    done
else
    echo "not painted"
fi

# The window a window manager made around the main frame (the frame's
# ancestor that is a child of the root window), border included.
frame_measured() {
    local outer=$window info border
    while info=$(xwininfo -tree -id "$outer" 2>/dev/null) && ! grep -q 'Parent window id: .*(the root window)' <<<"$info"; do
        outer=$(awk '/Parent window id/ {print $4}' <<<"$info")
    done
    info=$(xwininfo -id "$outer" 2>/dev/null) || return 1
    border=$(awk '/Border width:/ {print $3}' <<<"$info")
    # The upper-left corner is the border's; the width and height are inside it.
    fx=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    fy=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    fw=$(($(awk '/Width:/ {print $2}' <<<"$info") + 2 * border))
    fh=$(($(awk '/Height:/ {print $2}' <<<"$info") + 2 * border))
}
frame_on_screen() { frame_measured && [ $fx -ge 0 ] && [ $fy -ge 0 ] && [ $((fx + fw)) -le 1280 ] && [ $((fy + fh)) -le 1024 ]; }
if [ -n "${FRAME_ON_SCREEN:-}" ]; then poll frame_on_screen; fi
frame_measured && echo "frame $fw $fh $fx $fy"

if [ -n "${CHECK_ABSENT:-}" ]; then
    if [ -n "$(xdotool search --onlyvisible --name "$CHECK_ABSENT" 2>/dev/null)" ]; then
        echo "present $CHECK_ABSENT"
    else
        echo "absent $CHECK_ABSENT"
    fi
fi

# Each key opens or closes a menu or a dialog; one that changed nothing is
# sent again (see key_changing_windows).
# A word "wait:NAME" waits for a window named NAME to show before the next
# key (a window that shows late would take the keys meant for the frame).
window_named_shown() { [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }
for key in "${keys[@]}"; do
    case $key in
    wait:*) poll window_named_shown "${key#wait:}" || echo "missing ${key#wait:}" ;;
    *) key_changing_windows "$key_seconds" "$window" "$key" || echo "no change by $key" ;;
    esac
done

if [ -n "${AFTER_KEYS_WINDOW:-}" ]; then
    after_keys_shown() { [ -n "$(xdotool search --onlyvisible --name "$AFTER_KEYS_WINDOW" 2>/dev/null)" ]; }
    if poll after_keys_shown; then echo "shown $AFTER_KEYS_WINDOW"; else echo "missing $AFTER_KEYS_WINDOW"; fi
fi

end_program "$exit_seconds"
