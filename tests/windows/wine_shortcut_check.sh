#!/usr/bin/env bash
# tests/windows/wine_shortcut_check.sh SHORTCUT TITLE
# Under Wine (WINEPREFIX set, a server running) on a virtual X display: opens the Start-menu
# shortcut as a click on it would, and waits for a window titled TITLE. The programs it starts
# are left to the caller's next Wine restart.
set -euo pipefail
if [ -z "${WINE_WINDOW_DISPLAY_READY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env WINE_WINDOW_DISPLAY_READY=1 "$0" "$@"
fi
shortcut=$1
title=$2
wine start /unix "$shortcut" >/dev/null 2>&1
if ! timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" >/dev/null; then
    echo "$(basename "$0"): $(basename "$shortcut") opened no window $title" >&2
    exit 1
fi
