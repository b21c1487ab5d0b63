#!/usr/bin/env bash
# Runs a command on a virtual X server of its own and exits with its status.
# The server picks a free display number itself (-displayfd), so tests that
# start at the same moment never end up sharing one display; choosing the
# number beforehand raced, and the loser's program could not open its display.
# Usage: with_xvfb.sh COMMAND [ARGS...]   (screen 1280x1024, 24 bits)
# With WINDOW_MANAGER set (a command, "openbox" or "twm -f FILE"), it
# manages the server's windows before the command starts.
set -u
screen=1280x1024x24
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# -noreset: without it the server starts over when its last client leaves,
# and the readiness probe below is such a client: a program connecting while
# the server starts over is refused ("Unable to initialize GTK+").
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/server.log" &
server=$!
# The number is written once the server accepts connections.
for _ in $(seq 1 1200); do
    grep -q '^[0-9][0-9]*$' "$tmp/display" 2>/dev/null && break
    if ! kill -0 $server 2>/dev/null; then
        echo "with_xvfb.sh: the X server did not start:" >&2
        cat "$tmp/server.log" >&2
        exit 1
    fi
    sleep 0.1
done
if ! grep -q '^[0-9][0-9]*$' "$tmp/display"; then
    echo "with_xvfb.sh: the X server gave no display number in 120 s" >&2
    kill $server 2>/dev/null
    exit 1
fi
export DISPLAY=":$(head -1 "$tmp/display")"
# The program starts once the server answers a client, so that a program
# that cannot open its display is a fault of its own.
for _ in $(seq 1 600); do
    command -v xdpyinfo >/dev/null || break
    xdpyinfo >/dev/null 2>&1 && break
    if ! kill -0 $server 2>/dev/null; then
        echo "with_xvfb.sh: the X server on $DISPLAY ended:" >&2
        cat "$tmp/server.log" >&2
        exit 1
    fi
    sleep 0.1
done

wm=
if [ -n "${WINDOW_MANAGER:-}" ]; then
    # shellcheck disable=SC2086 # the command's words
    $WINDOW_MANAGER >"$tmp/wm.log" 2>&1 &
    wm=$!
    # It manages the windows once it has taken the redirection of the root
    # window's children (what every window manager takes, whether it tells
    # more about itself or not).
    managing() { xwininfo -root -events 2>/dev/null | grep -q SubstructureRedirect; }
    for _ in $(seq 1 600); do
        managing && break
        kill -0 $wm 2>/dev/null || break
        sleep 0.1
    done
    if ! managing; then
        echo "with_xvfb.sh: the window manager $WINDOW_MANAGER did not start:" >&2
        cat "$tmp/wm.log" >&2
        kill $wm $server 2>/dev/null
        exit 1
    fi
fi

"$@"
status=$?
[ -n "$wm" ] && kill $wm 2>/dev/null
# A server that went while the program ran (ended by something else on a
# shared machine) explains a program that could not open its display.
if ! kill -0 $server 2>/dev/null; then
    echo "with_xvfb.sh: the X server on $DISPLAY ended while the program ran:" >&2
    cat "$tmp/server.log" >&2
fi
kill $server 2>/dev/null
wait $server 2>/dev/null
exit $status
