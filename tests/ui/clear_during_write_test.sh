#!/usr/bin/env bash
# clear_during_write_test.sh PROGRAM CLOSER SIM: in the real program on a virtual X display, a
# dealer clicks "写入" and, while the write waits for a radio that answers only at 2400 baud,
# "清空". The radio must still receive the values as they were at the click.
set -euo pipefail

program=$1
closer=$2
sim=$3
source "$(dirname "$0")/real_window_lib.sh"

start_session --baud 2400
xdotool windowfocus --sync "$window"

# The password box sits at 136,208 (209 x 27); the octets already hold "0".
xdotool mousemove --window "$window" 200 220 click 1
xdotool type --delay 20 pw
# "写入" at 32,376 and "清空" at 280,376 (57 x 41 each), clicked one after the other.
xdotool mousemove --window "$window" 60 396 click 1
xdotool mousemove --window "$window" 308 396 click 1

# Logged in only at 2400 baud, the third attempt: the block written is the one at the click.
await_radio 'heard   57 00 10 31'
grep 'heard   57 00 10 31' "$work/radio.log" | grep -q '57 00 10 31 07 30 2E 30 2E 30 2E 30 FF .* 02 70 77 FF' ||
    fail "the block written is not the one at the click"
close_message_box

end_session
echo "the block written was the one at the click"
