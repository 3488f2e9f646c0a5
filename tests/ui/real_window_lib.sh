# Sourced by the real-window tests (after set -euo pipefail, with program, closer and sim set):
# a virtual X display, the simulated radio started with the given options, the program on its
# terminal, and the helpers that wait on both.

if [ -z "${REAL_WINDOW_DISPLAY_READY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env REAL_WINDOW_DISPLAY_READY=1 "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
fail() {
    echo "$(basename "$0"): $*" >&2
    echo "--- radio log" >&2
    cat "$work/radio.log" >&2 || true
    exit 1
}
cleanup() {
    kill "${pid:-}" "${simpid:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# start_session SIM-OPTIONS...: the radio, then the program on it; sets window.
start_session() {
    "$sim" --link "$work/radio" --log "$@" >"$work/radio.path" 2>"$work/radio.log" &
    simpid=$!
    timeout 10 bash -c "until [ -e '$work/radio' ]; do sleep 0.05; done" || fail "the radio did not start"
    "$program" --port "$work/radio" &
    pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^CDMA写码$' | head -n 1) ||
        fail "no main window"
}

# Waits until the radio's log holds a line matching the pattern.
await_radio() {
    timeout 20 bash -c "until grep -q '$1' '$work/radio.log'; do sleep 0.05; done" || fail "radio never logged: $1"
}

# Waits for a message box (captioned with the application title) and closes it with Enter.
close_message_box() {
    local box
    box=$(timeout 20 xdotool search --sync --onlyvisible --name '^写码$' | head -n 1) || fail "no message box"
    # No window manager runs here: focus the box directly and press Enter as a user would.
    xdotool windowfocus --sync "$box"
    xdotool key Return
    timeout 20 bash -c "while xdotool search --onlyvisible --name '^写码$' >/dev/null; do sleep 0.05; done" ||
        fail "the message box stayed open"
}

# Closes the main window as the window manager would and expects the program to end with 0.
end_session() {
    "$closer" "$window" || fail "could not send the close request"
    timeout 60 tail --pid="$pid" -f /dev/null || fail "the program did not end after its window was closed"
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
