#!/usr/bin/env bash
# clear_during_write_test.sh PROGRAM CLOSER SIM: in the real program on a virtual X display, a
# dealer clicks "写入" and, while the write waits for a radio that answers only at 2400 baud,
# "清空". The radio must still receive the values as they were at the click.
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
    echo "clear during write: $*" >&2
    echo "--- radio log" >&2
    cat "$work/radio.log" >&2 || true
    exit 1
}
cleanup() {
    kill "${pid:-}" "${simpid:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$sim" --link "$work/radio" --log --baud 2400 >"$work/radio.path" 2>"$work/radio.log" &
simpid=$!
timeout 10 bash -c "until [ -e '$work/radio' ]; do sleep 0.05; done" || fail "the radio did not start"

"$program" --port "$work/radio" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^CDMA写码$' | head -n 1) ||
    fail "no main window"
xdotool windowfocus --sync "$window"

# The password box t6 sits at 136,208 (209 x 27); the octets already hold "0".
xdotool mousemove --window "$window" 200 220 click 1
xdotool type --delay 20 pw
# "写入" at 32,376 and "清空" at 280,376 (57 x 41 each), clicked one after the other.
xdotool mousemove --window "$window" 60 396 click 1
xdotool mousemove --window "$window" 308 396 click 1

# Logged in only at 2400 baud, the third attempt: the block written is the one at the click.
timeout 30 bash -c "until grep -q 'heard   57 00 10 31' '$work/radio.log'; do sleep 0.05; done" ||
    fail "the radio never heard the block"
grep 'heard   57 00 10 31' "$work/radio.log" | grep -q '57 00 10 31 07 30 2E 30 2E 30 2E 30 FF .* 02 70 77 FF' ||
    fail "the block written is not the one at the click"

box=$(timeout 20 xdotool search --sync --onlyvisible --name '^写码$' | head -n 1) || fail "no result box"
xdotool windowfocus --sync "$box"
xdotool key Return

"$closer" "$window" || fail "could not send the close request"
timeout 60 tail --pid="$pid" -f /dev/null || fail "the program did not end after its window was closed"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "the block written was the one at the click"
