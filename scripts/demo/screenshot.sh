#!/usr/bin/env bash
# Takes the README's screenshot: the demo board under Xvfb, a balloon open over one slot.
#   screenshot.sh OUTPUT.png
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=$(realpath -m "${1:-$root/docs/screenshot.png}")
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-shot.XXXXXX")
scenario=screenshot
demo=""
xvfb_pid=""
# shellcheck source=tests/support/x-session.sh
. "$root/tests/support/x-session.sh"
# The demo first (its own clean-up stops the simulator and the server), then the X server.
cleanup() {
    if [ -n "$demo" ]; then
        kill -TERM "$demo" 2>/dev/null || true
        wait "$demo" 2>/dev/null || true
    fi
    stop_x
    rm -rf "$work"
}
trap cleanup EXIT
start_x 1370x560

SIM_SEED=7 "$root/scripts/run-demo.sh" >"$work/demo.log" 2>&1 &
demo=$!
for _ in $(seq 1 300); do xdotool search --onlyvisible --name '^Varvel Sistemas$' >/dev/null 2>&1 && break; sleep 0.2; done
board=$(xdotool search --onlyvisible --name '^Varvel Sistemas$' | head -n 1)
# There is no window manager to maximize it: give it the whole screen by hand.
xdotool windowmove --sync "$board" 0 0 windowsize --sync "$board" 1370 560
# Wait for the first refreshes, then point at a slot so that its balloon opens.
sleep 12
xdotool windowfocus --sync "$board"
xdotool mousemove --window "$board" 1080 95
sleep 0.3
xdotool mousemove --window "$board" 1082 97
sleep 2
mkdir -p "$(dirname "$out")"
import -window root "$out"
echo "screenshot: $out"
