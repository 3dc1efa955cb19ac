#!/usr/bin/env bash
# The real board at one display scale, as Qt's scale factor sets it, in both modes and on the
# three screen sizes of a workshop: each screenshot shows the board inside the screen, its
# 120 cars whole in their rows, the clock whole and clear of them, the legend's frame closed
# around its texts, and the lines between the rows (tests/support/tools/board-shot.py); and
# again with the late cars' row in the legend (--overdue).
#   scales.sh PROGRAM FACTOR
# One X server and one database for the check; the wall board follows the screen through
# its mode changes, the designed one is started anew for each size (without a window manager
# it keeps the geometry it was given at its start). SARTELO_SHOTS_DIR, where set, keeps the
# screenshots.
set -euo pipefail

program=$1
factor=$2
scenario="scale $factor"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scripts=$(cd "$here/../../scripts" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-scales.XXXXXX")
db="$work/db"
board_pid=""
xvfb_pid=""
sizes=(1366x768 1920x1080 3840x2160)

cleanup() {
    stop_process "$board_pid"
    stop_x
    "$scripts/db-server.sh" stop "$db" >/dev/null 2>&1 || true
    rm -rf "$work"
}

# shellcheck source=SCRIPTDIR/../support/tools/x-session.sh
. "$here/../support/tools/x-session.sh"
trap cleanup EXIT

# An empty yard: every slot shows the same grey car.
"$scripts/db-server.sh" start "$db" "scales-$RANDOM-secret" >/dev/null
"$scripts/db-sql.sh" "$db" -e "CREATE DATABASE tolmara CHARACTER SET utf8mb4"
"$scripts/db-sql.sh" "$db" tolmara < "$here/../fixtures/schema.sql"

start_x 3840x2160
xrandr --newmode 1920x1080 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
xrandr --newmode 1366x768 85.25 1366 1440 1576 1784 768 771 781 798 -hsync +vsync
xrandr --addmode screen 1920x1080
xrandr --addmode screen 1366x768
# Nothing hovered: the pointer stays in a corner that no car reaches.
xdotool mousemove 0 0

start_board() { # start_board [ARGUMENT...]
    QT_SCALE_FACTOR=$factor MARIADB_HOME="$db" "$program" "$@" >"$work/board.log" 2>&1 &
    board_pid=$!
    wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear: $(cat "$work/board.log")"
}
stop_board() { stop_process "$board_pid"; board_pid=""; }
board_geometry() {
    xwininfo -id "$(windows "Varvel Sistemas" | head -n 1)" |
        awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
             END {print w "x" h "+" x "+" y}'
}
# Whether the board covers the screen WIDTHxHEIGHT from its top left corner: at a scale above 1
# scale less than one of Qt's pixels may stay uncovered, as the screen's size in them is
# rounded, and the window keeps inside it (WallScreen::geometryOn).
slack=$((${factor%.*} + 1))
[ "$factor" != 1 ] || slack=0
covers() {
    local w h bw bh bx by
    IFS=x read -r w h <<<"$1"
    IFS='x+' read -r bw bh bx by <<<"$(board_geometry)"
    [ "$bx" -eq 0 ] && [ "$by" -eq 0 ] && [ "$bw" -ge $((w - slack)) ] && [ "$bh" -ge $((h - slack)) ]
}
# Takes screenshots until one shows the board whole, for up to 20 s (the first paint after a
# start or a change of mode, on a busy machine), and keeps the last one:
# check_shot NAME [SCREEN-SIZE-IT-COVERS]
check_shot() {
    local name=$1 want=${2:-} shot="$work/$1.png" deadline=$((SECONDS + 20)) geometry verdict
    while :; do
        geometry=$(board_geometry)
        import -window root "$shot"
        if [ -z "$want" ] || covers "$want"; then
            verdict=$("$here/../support/tools/board-shot.py" "$shot" "$geometry") && break
        else
            verdict="the board is at $geometry, not covering $want"
        fi
        [ $SECONDS -lt $deadline ] || break
        sleep 0.2
    done
    [ -z "${SARTELO_SHOTS_DIR:-}" ] || cp "$shot" "$SARTELO_SHOTS_DIR/linux-$factor-$name.png"
    case "$verdict" in
    ok:*) log "$name: $verdict" ;;
    *) fail "$name at $geometry: $verdict" ;;
    esac
}

for size in "${sizes[@]}"; do
    xrandr --output screen --mode "$size"
    start_board
    check_shot "design-$size"
    stop_board
done
start_board --wall
for size in "${sizes[@]}"; do
    xrandr --output screen --mode "$size"
    check_shot "wall-$size" "$size"
done
stop_board
# With the late cars' row in the legend (--overdue): the same, both modes.
for size in "${sizes[@]}"; do
    xrandr --output screen --mode "$size"
    start_board --overdue
    check_shot "design-overdue-$size"
    stop_board
done
start_board --wall --overdue
for size in "${sizes[@]}"; do
    xrandr --output screen --mode "$size"
    check_shot "wall-overdue-$size" "$size"
done
stop_board
