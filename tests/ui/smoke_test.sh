#!/usr/bin/env bash
# smoke_test.sh PROGRAM CLOSER: starts the real program on a virtual X display without any
# serial port of its own, finds its main window, checks its size and place, closes it as a
# window manager would, and expects the program to end with status 0.
set -euo pipefail

program=$1
closer=$2

if [ -z "${SMOKE_DISPLAY_READY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env SMOKE_DISPLAY_READY=1 "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb
fail() {
    echo "smoke test: $*" >&2
    exit 1
}

"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^CDMA写码$' | head -n 1) ||
    fail "no window titled CDMA写码 appeared"
[ -n "$window" ] || fail "no window titled CDMA写码 appeared"

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $window at $X,$Y size ${WIDTH}x$HEIGHT"
[ "$WIDTH" -eq 493 ] && [ "$HEIGHT" -eq 507 ] || fail "size ${WIDTH}x$HEIGHT, expected 493x507"
[ "$X" -eq 561 ] && [ "$Y" -eq 218 ] || fail "position $X,$Y, expected 561,218"

"$closer" "$window" || fail "could not send the close request"
timeout 60 tail --pid="$pid" -f /dev/null || fail "the program did not end after its window was closed"
status=0
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "closed, exit status 0"
