# Shell functions for a helper that a start script of the interactive
# simulator starts in the background to act as a user
# ("exec bash -c {. ornvale_keys.sh; STEPS} &"): it types into the main
# frame and its dialogs with xdotool and waits for files that the
# simulator's scripts make. Every wait polls for its state and has an end
# (STEP_SECONDS, default 300). A step that does not come about is reported
# on standard error ("ornvale_keys.sh: ...") and ends the simulator, the
# helper's parent, so that the test fails at once with the reason instead
# of at its own time limit.

step_seconds=${STEP_SECONDS:-300}

# focus_window and keep_settled_screen.
. "$(dirname "${BASH_SOURCE[0]}")/ornvale_program.sh"

# True while the simulator that started the helper runs: once it has gone,
# the helper has no one to act for (and its pid may be another's).
simulator_runs() {
    local pid comm state ppid
    read -r pid comm state ppid _ </proc/$$/stat
    [ "$ppid" = "$PPID" ]
}

# Reports the step that did not come about and ends the simulator.
give_up() {
    echo "ornvale_keys.sh: $*" >&2
    simulator_runs && kill "$PPID"
    exit 1
}

# Polls COMMAND every 0.3 s until it succeeds; false after step_seconds.
# The helper ends quietly when the simulator has ended.
poll() {
    local deadline=$((SECONDS + step_seconds))
    until "$@"; do
        simulator_runs || exit 0
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.3
    done
}

window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
shown() { [ -n "$(window_named "$1")" ]; }
hidden() { [ -z "$(window_named "$1")" ]; }
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort | tr '\n' ' '; }
changed_from() { [ "$(visible_windows)" != "$1" ]; }

# The main frame: the mapped window whose title begins with Tessaron.
main_frame_window() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Tessaron' 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$w" && return
    done
}
main_frame_found() { main_frame=$(main_frame_window); [ -n "$main_frame" ]; }
poll main_frame_found || give_up "no main frame"

# The windows on the screen with their titles, and the focus, for a report.
screen_state() {
    local w
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        echo -n "$w '$(xdotool getwindowname "$w" 2>/dev/null)' "
    done
    echo "focus $(xdotool getwindowfocus -f 2>/dev/null)"
}

# Waits for a file in the current folder.
wait_for() {
    poll test -e "$1" || give_up "no file $1"
}

# Opens a menu of the main frame with its Alt key and picks an item by its
# letter once the menu shows (new windows appear): a loaded machine may
# take seconds to show it, and a letter sent before is lost. The letter is
# sent again while the menu stays open; a menu that takes none of three
# letters (the window that appeared was not the menu, or the menu lost the
# keyboard) is closed with Escape and opened again.
menu() {
    local deadline=$((SECONDS + step_seconds))
    until menu_once "$1" "$2" "$deadline"; do
        [ $SECONDS -ge $deadline ] && give_up "menu $1 did not take $2; windows: $(screen_state)"
        xdotool key --clearmodifiers Escape
        sleep 1
    done
}
menu_once() {
    local before menu_windows deadline=$3 tries=0
    before=$(visible_windows)
    # A key that reached a busy frame may be lost: it is sent again while
    # the menu stays closed.
    until changed_from "$before"; do
        [ $SECONDS -ge $deadline ] && give_up "menu $1 did not open; windows: $(screen_state)"
        simulator_runs || exit 0
        main_frame_found
        focus_window "$main_frame"
        xdotool key --clearmodifiers "$1"
        local opening=$((SECONDS + 10))
        while ! changed_from "$before" && [ $SECONDS -lt $opening ]; do sleep 0.3; done
    done
    menu_windows=$(comm -13 <(tr ' ' '\n' <<<"$before" | sort) <(visible_windows | tr ' ' '\n' | sort))
    while menu_open $menu_windows; do
        [ $SECONDS -ge $deadline ] && give_up "menu $1 did not take $2; windows: $(screen_state)"
        [ $tries -ge 3 ] && return 1
        tries=$((tries + 1))
        xdotool key --clearmodifiers "$2"
        local closing=$((SECONDS + 10))
        while menu_open $menu_windows && [ $SECONDS -lt $closing ]; do sleep 0.3; done
    done
}
menu_open() {
    local w
    for w in "$@"; do
        xdotool getwindowname "$w" >/dev/null 2>&1 && [[ " $(visible_windows) " == *" $w "* ]] && return 0
    done
    return 1
}

# Waits until a dialog with exactly this title shows, focuses it and sends
# the keys, which must close it; "type:TEXT" words type text, "sleep:N"
# words wait N seconds (a file selector completes a typed path before it
# takes Return). A dialog that is mapped but not yet ready loses what is
# typed into it, so the keys are sent again while it stays open.
in_window() {
    local title=$1 w word deadline=$((SECONDS + step_seconds))
    shift
    poll shown "^$title\$" || give_up "no window $title"
    while shown "^$title\$"; do
        [ $SECONDS -ge $deadline ] && give_up "window $title did not take $*"
        w=$(window_named "^$title\$")
        focus_window "$w"
        for word in "$@"; do
            case $word in
            type:*) xdotool type "${word#type:}" ;;
            sleep:*) sleep "${word#sleep:}" ;;
            *) xdotool key --clearmodifiers "$word" ;;
            esac
        done
        local closing=$((SECONDS + 20))
        while shown "^$title\$" && [ $SECONDS -lt $closing ]; do sleep 0.3; done
    done
}

# Presses KEYS in the main frame (the window that has its focus gets them).
key() {
    focus_window "$main_frame"
    xdotool key --clearmodifiers "$1"
}

# Clicks the left button at (X, Y) of the main frame.
click() {
    timeout 60 xdotool mousemove --sync --window "$main_frame" "$1" "$2" click 1
}

# Keeps the screen as NAME.ppm once it has stopped changing.
shot() {
    keep_settled_screen "$1.png" "$step_seconds"
    convert "$1.png" "$1.ppm"
}

# Appends "NAME X Y WIDTH HEIGHT" of the window titled NAME (matched whole)
# to FILE.
record_geometry() {
    local w info
    w=$(window_named "^$1\$")
    [ -n "$w" ] || give_up "no window $1 to measure"
    info=$(xwininfo -id "$w")
    echo "$1 $(awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}' <<<"$info")" >>"$2"
}

# Types TEXT and Return into the window titled TITLE, which stays open
# (the console's entry line).
type_into() {
    local w
    poll shown "^$1\$" || give_up "no window $1"
    w=$(window_named "^$1\$")
    focus_window "$w"
    xdotool type "$2"
    xdotool key --clearmodifiers Return
}
