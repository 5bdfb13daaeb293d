#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private X server (Xvfb), which is stopped afterwards.
# Usage: scripts/with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail

# -displayfd makes Xvfb pick a free display and tell us which.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
if [ ! -s "$display_file" ]; then
    echo "with-xvfb: Xvfb did not start" >&2
    exit 1
fi
DISPLAY=":$(head -n1 "$display_file")" "$@"
