# Shell functions for a helper that a start script of the interactive
# simulator starts in the background to act as a user
# ("exec bash -c {. ornvale_keys.sh; STEPS} &"): it types into the main
# frame and its dialogs with xdotool and waits for files that the
# simulator's scripts make. Every step waits for a state it can see (a
# window shown and taking input, a dialog by its title, a file) with a
# bounded poll (STEP_SECONDS, default 300), and input that changed nothing
# once the simulator has gone quiet is sent again where that is safe. A
# step that does not come about is reported on standard error
# ("ornvale_keys.sh: ...") and ends the simulator, the helper's parent, so
# that the test fails at once with the reason instead of at its own time
# limit.

# A step waits for a state; the bound only turns a state that never comes
# into a failure with its reason. Under the i386 emulator a file chooser
# alone takes well over a minute to show and take its keys.
step_seconds=${STEP_SECONDS:-300}

# poll_for, the input functions and keep_settled_screen.
. "$(dirname "${BASH_SOURCE[0]}")/ornvale_program.sh"

# The simulator that started the helper; main_thread_idle watches it.
pid=$PPID

# True while the simulator that started the helper runs: once it has gone,
# the helper has no one to act for (and its pid may be another's).
simulator_runs() {
    local pid comm state ppid
    read -r pid comm state ppid _ </proc/$$/stat
    [ "$ppid" = "$PPID" ]
}
program_runs() { simulator_runs; }

# Reports the step that did not come about and ends the simulator: a
# simulator that does not end on the request is killed, so that the test
# reports the reason now and not at its time limit.
give_up() {
    echo "ornvale_keys.sh: $*" >&2
    if simulator_runs; then
        kill "$PPID"
        poll_for 30 program_ended || { simulator_runs && kill -KILL "$PPID"; }
    fi
    exit 1
}

# Polls COMMAND until it succeeds; false after step_seconds. The helper
# ends quietly when the simulator has ended.
poll() {
    poll_for "$step_seconds" "$@" && return 0
    simulator_runs || exit 0
    return 1
}

window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
shown() { [ -n "$(window_named "$1")" ]; }
hidden() { [ -z "$(window_named "$1")" ]; }

# The main frame: the mapped window whose title begins with Tessaron.
main_frame_window() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Tessaron' 2>/dev/null); do
        viewable "$w" && echo "$w" && return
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

# Sends KEYS to the main frame once it takes input, found again first (a
# reload may remake it).
send_to_main_frame() {
    main_frame_found || return 1
    key_to 10 "$main_frame" "$1"
}

# Opens a menu of the main frame with its Alt key and picks an item by its
# letter once the menu shows (new windows appear). A key that changed
# nothing once the simulator has gone quiet was lost and is sent again. A
# menu that takes none of three letters (the window that appeared was not
# the menu, or the menu lost the keyboard) is closed with Escape and opened
# again.
menu() {
    local deadline=$((SECONDS + step_seconds))
    until menu_once "$1" "$2" "$deadline"; do
        [ $SECONDS -ge $deadline ] && give_up "menu $1 did not take $2; windows: $(screen_state)"
        local open
        open=$(visible_windows)
        xdotool key --clearmodifiers Escape
        await 10 windows_changed_from "$open"
    done
}
menu_once() {
    local before menu_windows deadline=$3 tries=0
    before=$(visible_windows)
    menu_key=$1
    send_until $((deadline - SECONDS)) send_menu_key windows_changed_from "$before" ||
        give_up "menu $1 did not open; windows: $(screen_state)"
    menu_windows=$(comm -13 <(tr ' ' '\n' <<<"$before" | sort) <(visible_windows | tr ' ' '\n' | sort))
    while menu_open $menu_windows; do
        [ $SECONDS -ge $deadline ] && give_up "menu $1 did not take $2; windows: $(screen_state)"
        [ $tries -ge 3 ] && return 1
        tries=$((tries + 1))
        xdotool key --clearmodifiers "$2"
        await $((deadline - SECONDS)) menu_closed $menu_windows
    done
}
send_menu_key() { send_to_main_frame "$menu_key"; }
menu_open() {
    local w
    for w in "$@"; do
        xdotool getwindowname "$w" >/dev/null 2>&1 && [[ " $(visible_windows) " == *" $w "* ]] && return 0
    done
    return 1
}
menu_closed() { ! menu_open "$@"; }

# Waits until a dialog with exactly this title shows and takes input, then
# sends the keys, which must close it; "type:TEXT" words type text, "calm"
# waits until the windows are those from before the keys again and the
# simulator is idle (a file selector shows completions of what is typed in
# a list of its own, which would take the Return meant for the dialog). A
# dialog that is mapped but not yet ready loses what is typed into it (a
# file selector may also take a Return for its list of completions), so
# the keys are sent again while it stays open once the simulator has gone
# quiet.
in_window() {
    dialog_title=$1
    shift
    dialog_keys=("$@")
    poll shown "^$dialog_title\$" || give_up "no window $dialog_title; windows: $(screen_state)"
    send_until "$step_seconds" send_dialog_keys hidden "^$dialog_title\$" ||
        give_up "window $dialog_title did not take ${dialog_keys[*]}; windows: $(screen_state)"
}
send_dialog_keys() {
    local w word before
    w=$(window_named "^$dialog_title\$")
    [ -n "$w" ] && wait_for_input 10 "$w" || return
    before=$(visible_windows)
    for word in "${dialog_keys[@]}"; do
        # Keys after those that closed the dialog would go to another window.
        hidden "^$dialog_title\$" && return
        case $word in
        type:*) xdotool type "${word#type:}" ;;
        calm) poll_for 30 calm_since "$before" ;;
        *) xdotool key --clearmodifiers "$word" ;;
        esac
    done
}

calm_since() { hidden "^$dialog_title\$" || { [ "$(visible_windows)" = "$1" ] && main_thread_idle; }; }

# Presses KEYS in the main frame once it takes input.
key() {
    main_frame_found && wait_for_input "$step_seconds" "$main_frame" || give_up "main frame takes no key $1; windows: $(screen_state)"
    xdotool key --clearmodifiers "$1"
}

# The main frame's title, under which it reports its items.
main_frame_title() { xdotool getwindowname "$main_frame" 2>/dev/null; }

# Clicks the left button on ITEM of the main frame ("tool:Save_waveform",
# "waves:WaveWin"; see gui/test_items.h) until a window titled TITLE
# (matched whole) shows: a click that opened nothing once the simulator has
# gone quiet was lost and is sent again.
click_for_window() {
    click_target=$1
    send_until "$step_seconds" click_target_once shown "^$2\$" ||
        give_up "a click on $1 opened no window $2; windows: $(screen_state)"
}
click_target_once() { main_frame_found && click_item 10 1 "$(main_frame_title)" "$click_target"; }

# Presses the Cancel button of the progress window, where the window
# reports it, until the window has gone: a click that a busy simulator
# dropped is sent again. The window never takes the keyboard, so the click
# does not wait for it.
cancel_run() {
    send_until "$step_seconds" press_cancel hidden '^Simulating$' || give_up "Cancel not taken; windows: $(screen_state)"
}
press_cancel() {
    local x y w h
    poll_for 10 item_reported Simulating button:Cancel || return
    read -r x y w h <<<"$(item_line Simulating button:Cancel | cut -f4)"
    xdotool mousemove --window "$(window_named '^Simulating$')" $((x + w / 2)) $((y + h / 2)) click 1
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
# (the console's entry line), once it takes input.
type_into() {
    local w
    poll shown "^$1\$" || give_up "no window $1"
    w=$(window_named "^$1\$")
    wait_for_input "$step_seconds" "$w" || give_up "window $1 takes no input; windows: $(screen_state)"
    xdotool type "$2"
    xdotool key --clearmodifiers Return
}

# Presses KEYS (xdotool key names) in the window titled TITLE (matched
# whole), which stays open, once it takes input.
keys_into() {
    local w title=$1
    shift
    poll shown "^$title\$" || give_up "no window $title"
    w=$(window_named "^$title\$")
    wait_for_input "$step_seconds" "$w" || give_up "window $title takes no input; windows: $(screen_state)"
    xdotool key --clearmodifiers "$@"
}

# Clicks BUTTON (1 left, 3 right, 4 and 5 the wheel) in ITEM of the window
# titled TITLE, where the simulator reported drawing it (see item_line in
# ornvale_program.sh): at its centre, or DX (and DY) from its left (top) edge.
# Usage: click_on_item TITLE ITEM BUTTON [DX [DY]]
click_on_item() {
    click_item "$step_seconds" "$3" "$1" "$2" "${@:4}" || give_up "no item $2 of $1 to click; windows: $(screen_state)"
}
