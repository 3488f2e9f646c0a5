#!/usr/bin/env bash
# beside_cli_test.sh PROGRAM CLOSER SIM: the real program, started from its build folder with a
# PATH that holds no pttprog-cli, opens 批量写码 and reads a profile from the simulated radio
# through the pttprog-cli beside it; then both windows are closed.
set -euo pipefail

program=$1
closer=$2
sim=$3
source "$(dirname "$0")/real_window_lib.sh"

"$sim" --link "$work/radio" --log >"$work/radio.path" 2>"$work/radio.log" &
simpid=$!
timeout 10 bash -c "until [ -e '$work/radio' ]; do sleep 0.05; done" || fail "the radio did not start"
mkdir "$work/empty"
env PATH="$work/empty" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    "$program" --port "$work/radio" --station &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^CDMA写码$' | head -n 1) || fail "no main window"
station=$(timeout 60 xdotool search --sync --onlyvisible --name '^批量写码$' | head -n 1) ||
    fail "no station window"

# 从对讲机读取 has the focus when the window opens.
xdotool windowfocus --sync "$station"
xdotool key space
await_radio 'heard   52 00 10 40'
await_radio 'sent    52 00 10 40'

# Closing waits for the read to end; then the main window ends the program.
"$closer" "$station" || fail "could not send the close request to the station window"
timeout 60 bash -c "while xdotool search --onlyvisible --name '^批量写码$' >/dev/null; do sleep 0.05; done" ||
    fail "the station window stayed open"
end_session
echo "the window ran the pttprog-cli beside it"
