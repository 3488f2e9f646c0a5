#!/usr/bin/env bash
# real_window_test.sh PROGRAM CLOSER SIM: a dealer's session in the real program on a virtual X
# display, against the simulated radio: clicks "读取", sees the radio answer the block read and
# the result box appear, closes it with Enter, clicks the title for the firmware version, and
# closes the program.
set -euo pipefail

program=$1
closer=$2
sim=$3

if [ -z "${REAL_WINDOW_DISPLAY_READY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env REAL_WINDOW_DISPLAY_READY=1 "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
fail() {
    echo "real window test: $*" >&2
    echo "--- radio log" >&2
    cat "$work/radio.log" >&2 || true
    exit 1
}
cleanup() {
    kill "${pid:-}" "${simpid:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$sim" --link "$work/radio" --log --version-text 'V9.9' >"$work/radio.path" 2>"$work/radio.log" &
simpid=$!
timeout 10 bash -c "until [ -e '$work/radio' ]; do sleep 0.05; done" || fail "the radio did not start"

"$program" --port "$work/radio" &
pid=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^CDMA写码$' | head -n 1) ||
    fail "no main window"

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

# "读取" sits at 152,376 (57 x 41) in the window.
xdotool mousemove --window "$window" 180 396 click 1
await_radio 'heard   52 00 10 40'
await_radio 'sent    52 00 10 40'
close_message_box

# The title label asks for the firmware version.
xdotool mousemove --window "$window" 200 20 click 1
await_radio 'heard   56 65 72 5F 52'
close_message_box

"$closer" "$window" || fail "could not send the close request"
timeout 60 tail --pid="$pid" -f /dev/null || fail "the program did not end after its window was closed"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "read and version query done through the real window"
