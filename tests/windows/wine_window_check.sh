#!/usr/bin/env bash
# tests/windows/wine_window_check.sh PTTPROG-EXE PORT RADIO-LOG EXPECTED-HEX
# Under Wine (WINEPREFIX set, a server running) on a virtual X display: opens pttprog.exe on
# PORT, clicks "读取", waits for the result box and closes it, then clicks "写入": the write
# frame the radio hears holds EXPECTED-HEX, the values the read put into the window.
set -euo pipefail
if [ -z "${WINE_WINDOW_DISPLAY_READY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env WINE_WINDOW_DISPLAY_READY=1 "$0" "$@"
fi
program=$1
port=$2
radio_log=$3
expected=$4

fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

# Waits until the radio's log holds a line matching the pattern, among those this window caused.
await_radio() {
    timeout 30 bash -c "until tail -n +$((before + 1)) '$radio_log' | grep -q '$1'; do sleep 0.1; done" ||
        fail "the radio never logged: $1"
}

# Waits for a message box captioned with the application title and closes it with Enter.
close_message_box() {
    local box
    box=$(timeout 30 xdotool search --sync --onlyvisible --name '^写码$' | head -n 1) || fail "no message box"
    xdotool windowfocus --sync "$box" key Return
    timeout 30 bash -c "while xdotool search --onlyvisible --name '^写码$' >/dev/null; do sleep 0.1; done" ||
        fail "the message box stayed open"
}

before=$(wc -l <"$radio_log")
wine "$program" --port "$port" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^CDMA写码$' | head -n 1) || fail "no main window"

# "读取" sits at 152,376 and "写入" at 32,376 (57 x 41) in the window.
xdotool mousemove --window "$window" 180 396 click 1
await_radio 'sent    52 00 10 40'
close_message_box
xdotool mousemove --window "$window" 60 396 click 1
await_radio "heard   57 00 10 .*$expected"
close_message_box
echo "the window showed the radio's values and wrote them back"
