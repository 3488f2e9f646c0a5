#!/usr/bin/env bash
# real_window_test.sh PROGRAM CLOSER SIM: a dealer's session in the real program on a virtual X
# display, against the simulated radio: clicks "读取", sees the radio answer the block read and
# the result box appear, closes it with Enter, clicks the title for the firmware version, and
# closes the program.
set -euo pipefail

program=$1
closer=$2
sim=$3
source "$(dirname "$0")/real_window_lib.sh"

start_session --version-text 'V9.9'

# "读取" sits at 152,376 (57 x 41) in the window.
xdotool mousemove --window "$window" 180 396 click 1
await_radio 'heard   52 00 10 40'
await_radio 'sent    52 00 10 40'
close_message_box

# The title label asks for the firmware version.
xdotool mousemove --window "$window" 200 20 click 1
await_radio 'heard   56 65 72 5F 52'
close_message_box

end_session
echo "read and version query done through the real window"
