#!/usr/bin/env bash
# Takes the README's screenshots: the demo board under Xvfb, a balloon open over one slot.
#   screenshot.sh OUTPUT.png            as designed, on a 1370 x 560 screen
#   screenshot.sh OUTPUT.png --wall     the wall-screen mode on a 1920 x 1080 screen
#   screenshot.sh OUTPUT.png --wall --overdue   and the late cars marked
# The arguments after OUTPUT.png go to the board.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=$(realpath -m "${1:-$root/docs/screenshot.png}")
shift $(($# > 0 ? 1 : 0))
arguments=("$@")
wall=""
for argument in "${arguments[@]}"; do [ "$argument" = --wall ] && wall=--wall; done
screen=1370x560 point="1080 95"
[ "$wall" = --wall ] && screen=1920x1080 point="1180 330"
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-shot.XXXXXX")
scenario=screenshot
demo=""
xvfb_pid=""
# shellcheck source=SCRIPTDIR/../../tests/support/tools/x-session.sh
. "$root/tests/support/tools/x-session.sh"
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
start_x "$screen"

SIM_SEED=7 DBUS_SESSION_BUS_ADDRESS=disabled: "$root/scripts/run-demo.sh" "${arguments[@]}" >"$work/demo.log" 2>&1 &
demo=$!
for _ in $(seq 1 300); do xdotool search --onlyvisible --name '^Varvel Sistemas$' >/dev/null 2>&1 && break; sleep 0.2; done
board=$(xdotool search --onlyvisible --name '^Varvel Sistemas$' | head -n 1)
# There is no window manager to maximize it: give it the whole screen by hand. (The
# wall-screen board takes the whole screen itself.)
[ "$wall" = --wall ] || xdotool windowmove --sync "$board" 0 0 windowsize --sync "$board" 1370 560
# Wait for the first refreshes, then point at a slot so that its balloon opens.
sleep 12
xdotool windowfocus --sync "$board"
read -r x y <<<"$point"
xdotool mousemove --window "$board" "$x" "$y"
sleep 0.3
xdotool mousemove --window "$board" $((x + 2)) $((y + 2))
sleep 2
mkdir -p "$(dirname "$out")"
import -window root "$out"
echo "screenshot: $out"
