#!/usr/bin/env bash
# The Windows program at every display scale, under Wine with the system DPI set
# (HKCU\Control Panel\Desktop\LogPixels), in both modes and on the three screen sizes of a
# workshop: each screenshot shows the board inside the screen, its 120 cars whole in their
# rows, the clock whole and clear of them, the legend's frame closed around its texts and the
# lines between the rows (tests/support/tools/board-shot.py).
#
#   tests/windows/scales.sh BUILD_DIR [DPI...]      96 120 144 168 192 288 unless told
#
# One of the checks that scripts/windows/test.sh runs, in what it sets up (a Wine prefix, the
# test server), on an X server of its own as large as the largest screen, on a Wine virtual
# desktop of each size in turn: it is the screen, as Windows has it (without a window manager
# a maximized window keeps its restored size on the X screen, while Windows believes it
# maximized). How the wall board follows a change of the screen's mode is e2e.sh's.
# SARTELO_SHOTS_DIR, where set, keeps the screenshots. The DPI setting, the desktop settings,
# the database and the X server go again at the end, pass or fail.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: scales.sh BUILD_DIR [DPI...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
dpis=("$@")
[ ${#dpis[@]} -gt 0 ] || dpis=(96 120 144 168 192 288)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
scripts=${SARTELO_SCRIPTS_DIR:-$root/scripts}
program=$build/Sartelo/Sartelo.exe
wine=${SARTELO_WINE64:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-windows-scales.XXXXXX")
scenario=windows-scales
board_pid=""
xvfb_pid=""
database=""
dpi_key='HKCU\Control Panel\Desktop'
desktop=sartelo-scales
desktops_key='HKCU\Software\Wine\Explorer\Desktops'
app_key='HKCU\Software\Wine\AppDefaults\Sartelo.exe\Explorer'
sizes=(1366x768 1920x1080 3840x2160)

# shellcheck source=SCRIPTDIR/../support/tools/x-session.sh
. "$root/tests/support/tools/x-session.sh"

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    stop_process "$board_pid"
    "$wine" reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1 || true
    unset_desktop
    timeout 30 "$wineserver" -w 2>/dev/null || true
    [ -z "$database" ] || "$scripts/db-sql.sh" "$SARTELO_TEST_SERVER_DIR" -e "DROP DATABASE IF EXISTS $database" || true
    stop_x
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

{ [ -n "${SARTELO_TEST_SERVER_DIR:-}" ] && [ -f "$SARTELO_TEST_SERVER_DIR/my.cnf" ]; } ||
    fail "no test server: run it through scripts/windows/test.sh"
[ -n "${WINEPREFIX:-}" ] || fail "no Wine prefix: run it through scripts/windows/test.sh"
[ -f "$program" ] || fail "no $program: build it with scripts/windows/build.sh"

# Whatever ran before on the other X server has ended: this session's programs use this one.
timeout 30 "$wineserver" -w 2>/dev/null || true
start_x 3840x2160
xdotool mousemove 0 0

# An empty yard of the check's own on the test server: every slot shows the same grey car.
database=sartelo_windows_scales_$$
mkdir -p "$work/yard"
{ cat "$SARTELO_TEST_SERVER_DIR/my.cnf"; printf '\n[sartelo]\ndatabase=%s\n' "$database"; } >"$work/yard/my.cnf"
"$scripts/db-sql.sh" "$SARTELO_TEST_SERVER_DIR" -e "CREATE DATABASE $database CHARACTER SET utf8mb4"
"$scripts/db-sql.sh" "$SARTELO_TEST_SERVER_DIR" "$database" <"$root/tests/fixtures/schema.sql"

# Sartelo.exe alone goes to a desktop of SIZE; the prefix is the check's run's own.
set_desktop() {
    "$wine" reg add "$desktops_key" /v "$desktop" /d "$1" /f >/dev/null
    "$wine" reg add "$app_key" /v Desktop /d "$desktop" /f >/dev/null
}
unset_desktop() {
    "$wine" reg delete "$app_key" /f >/dev/null 2>&1 || true
    "$wine" reg delete "$desktops_key" /v "$desktop" /f >/dev/null 2>&1 || true
}
start_board() { # start_board [ARGUMENT...]
    MARIADB_HOME=$work/yard "$scripts/windows/wine-run.sh" "$program" "$@" >"$work/board.log" 2>&1 &
    board_pid=$!
    wait_for 60 has_window "Varvel Sistemas" || fail "the board did not appear: $(cat "$work/board.log")"
}
close_board() {
    python3 "$root/tests/app/close-window.py" "$(windows "Varvel Sistemas" | head -n 1)"
    wait_for 10 ended "$board_pid" || fail "the program did not end after its window was closed"
    board_pid=""
}
board_geometry() {
    xwininfo -id "$(windows "Varvel Sistemas" | head -n 1)" |
        awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
             END {print w "x" h "+" x "+" y}'
}
window_geometry() { # window_geometry TITLE: WIDTHxHEIGHT+X+Y of its first window
    xwininfo -id "$(windows "$1" | head -n 1)" |
        awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
             END {print w "x" h "+" x "+" y}'
}
# Takes screenshots until one shows the board whole, for up to 10 s (its first paint), and
# keeps the last one: check_shot NAME DESKTOP [covered]. The virtual desktop's window is the
# screen the board stands on; "covered": the board covers all of it.
check_shot() {
    local name=$1 screen=$2 covered=${3:-} shot="$work/$1.png" deadline=$((SECONDS + 10)) geometry area verdict
    local w h x y aw ah ax ay
    while :; do
        geometry=$(board_geometry)
        area=$(window_geometry "$screen")
        import -window root "$work/root.png"
        # The screenshot of the screen the board stands on, and the board's place on it.
        IFS='x+' read -r w h x y <<<"$geometry"
        IFS='x+' read -r aw ah ax ay <<<"$area"
        convert "$work/root.png" -crop "${aw}x$ah+$ax+$ay" +repage "$shot"
        x=$((x - ax)) y=$((y - ay))
        # A maximized window's frame lies outside its screen, as on Windows: of the window,
        # what is on the screen is its caption and client area.
        if [ $x -lt 0 ] && [ $x -ge -16 ] && [ $((x + w - aw)) -eq $((-x)) ]; then
            w=$((w + 2 * x)) h=$((h + 2 * x)) y=$((y - x)) x=0
        fi
        geometry="${w}x$h+$x+$y"
        # Covering: the board takes the screen, never a device pixel past it (at 150 % the
        # 1366 pixels of a screen are 910.67 of Qt's, which Qt rounds up), and at most the two
        # device pixels short of it that a whole ratio rounds down (at 300 %, 455.33 to 455).
        if [ -n "$covered" ] && { [ "$x" -ne 0 ] || [ "$y" -ne 0 ] || [ $((w - aw)) -lt -2 ] || [ "$w" -gt "$aw" ] ||
            [ $((h - ah)) -lt -2 ] || [ "$h" -gt "$ah" ]; }; then
            verdict="the board is at $geometry, not covering its ${aw}x$ah screen"
        else
            verdict=$("$root/tests/support/tools/board-shot.py" "$shot" "$geometry") && break
        fi
        [ $SECONDS -lt $deadline ] || break
        sleep 0.3
    done
    [ -z "${SARTELO_SHOTS_DIR:-}" ] || cp "$shot" "$SARTELO_SHOTS_DIR/windows-$name.png"
    case "$verdict" in
    ok:*) log "$name: $verdict" ;;
    *) fail "$name at $geometry on $area: $verdict" ;;
    esac
}

for dpi in "${dpis[@]}"; do
    # Windows reads the system DPI as a session starts: one session for each.
    timeout 30 "$wineserver" -w 2>/dev/null || true
    "$wine" reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    for size in "${sizes[@]}"; do
        set_desktop "$size"
        # And the wall band with the late cars' row (--overdue), where Windows' wider text
        # has least room: on the title's line, between the title and the live mark.
        for mode in design wall wall-overdue; do
            case $mode in
            design) start_board ;;
            wall) start_board --wall ;;
            wall-overdue) start_board --wall --overdue ;;
            esac
            check_shot "$dpi-$mode-$size" "$desktop - Wine desktop" "$([ $mode = design ] || echo covered)"
            close_board
            # The desktop goes with its last window.
            wait_for 20 no_window "$desktop - Wine desktop" || fail "the desktop stayed after the board"
        done
    done
done
