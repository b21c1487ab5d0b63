# Shell functions for a helper that a start script of the interactive
# simulator starts in the background ("exec sh keys.sh &") to act as a user:
# it types into the main frame and its dialogs with xdotool and waits for
# files that the simulator's scripts make. Sourced by the helper.

# The main frame (its title begins with Tessaron).
main_frame=$(xdotool search --sync --onlyvisible --name '^Tessaron' | head -1)

# Waits for a file in the current folder; ends the helper after 10 minutes.
wait_for() {
    local n=0
    until [ -e "$1" ]; do
        sleep 0.3
        n=$((n + 1))
        [ $n -gt 2000 ] && exit 1
    done
}

# Opens a menu of the main frame with its Alt key and picks an item by its
# letter, leaving the frame time to show the menu.
menu() {
    xdotool windowfocus --sync "$main_frame" key --clearmodifiers "$1"
    sleep "${MENU_SECONDS:-1}"
    xdotool key --clearmodifiers "$2"
}

# Waits until a window with exactly this title shows, focuses it and sends
# the keys; "type:TEXT" words type text, "sleep:N" words wait N seconds
# (a file selector completes a typed path before it takes Return).
in_window() {
    local title=$1 w word
    shift
    w=$(xdotool search --sync --onlyvisible --name "^$title\$" | head -1)
    xdotool windowfocus --sync "$w"
    for word in "$@"; do
        case $word in
        type:*) xdotool type "${word#type:}" ;;
        sleep:*) sleep "${word#sleep:}" ;;
        *) xdotool key --clearmodifiers "$word" ;;
        esac
    done
}
