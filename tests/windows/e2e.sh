#!/usr/bin/env bash
# End-to-end checks of the Windows program itself, BUILD_DIR/Sartelo/Sartelo.exe, under Wine,
# with real input from xdotool:
#
#   tests/windows/e2e.sh BUILD_DIR [SCENARIO...]
#
#   startup-fails  no server: one error box, and exit code 1 once it is dismissed
#   yard           the sample yard in the maximized window: the slots' colours from the
#                  pixels, a balloon on hover that goes on leave, exit code 0 on close
#   wall           --wall: the board covers the whole screen, exit code 0 on close
#   event-log      an outage of a server of the check's own and its end: each line on
#                  standard error reaches the event log's call with its text, the failure as
#                  an error and the recovery as information (Wine's eventlog channel)
#   answers        started as Explorer starts it, --bogus and --version each show one box
#                  with their text, and end with 2 and 0 once it is dismissed; with their
#                  output redirected, the text goes there and no box opens
#   session-end    a log-off (WM_QUERYENDSESSION, then WM_ENDSESSION to each of its windows)
#                  while the start-up box is up and while the board runs: exit code 0
#                  within a second each time
#   console-ctrl   Ctrl+C in a console the board shares, during its start-up box and while
#                  it runs: exit code 0, the connection closed rather than cut
#
# All of them unless named. It runs in what scripts/windows/test.sh sets up and exports: a
# 1920x1080 X screen (DISPLAY), a Wine prefix (WINEPREFIX) and the test server, whose folder
# (SARTELO_TEST_SERVER_DIR) holds the my.cnf with its port and password. The program gets an
# option folder of the check's own (MARIADB_HOME) for each scenario, and the yard is a
# database of the check's own on the test server. The program, its virtual desktop, the
# desktop setting in the prefix and the database go again at the end, pass or fail, and the
# Wine session the program ran in has ended by the time the check returns.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: e2e.sh BUILD_DIR [SCENARIO...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
scripts=${SARTELO_SCRIPTS_DIR:-$root/scripts}
program=$build/Sartelo/Sartelo.exe
wine=${SARTELO_WINE64:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-windows-e2e.XXXXXX")
board_pid=""
desktop_pid=""
desktop_set=""
database=""
balloon_geometry=""
outage_server=""

# shellcheck source=SCRIPTDIR/../support/tools/x-session.sh
. "$root/tests/support/tools/x-session.sh"

# Wine's virtual desktop for the maximized window: without a window manager a maximized
# window keeps its restored size on the X screen, while a desktop gives it the screen as
# Windows does. Only Sartelo.exe goes there, and only for as long as the scenario runs.
desktop=sartelo-e2e
# KEY NAME VALUE of each setting it takes.
desktop_settings=(
    'HKCU\Software\Wine\Explorer\Desktops' "$desktop" 1920x1080
    'HKCU\Software\Wine\AppDefaults\Sartelo.exe\Explorer' Desktop "$desktop"
)
# What set_desktop added, for unset_desktop to take away and no more: the keys it created
# (the first of each setting's key and its parents that was not there), or else the values.
added_keys=()
added_values=()

set_desktop() {
    local keys i key name path parts part missing
    keys=$("$wine" reg query 'HKCU\Software\Wine' /s 2>/dev/null | tr -d '\r' | grep '^HKEY_CURRENT_USER' || true)
    desktop_set=yes
    for ((i = 0; i < ${#desktop_settings[@]}; i += 3)); do
        key=${desktop_settings[i]}
        name=${desktop_settings[i + 1]}
        path='HKCU\Software\Wine'
        missing=""
        # shellcheck disable=SC2141  # the registry's separator
        IFS=$'\\' read -ra parts <<<"${key#"$path"\\}"
        for part in "${parts[@]}"; do
            path+="\\$part"
            grep -qixF "HKEY_CURRENT_USER${path#HKCU}" <<<"$keys" || { missing=$path; break; }
        done
        if [ -n "$missing" ]; then added_keys+=("$missing"); else added_values+=("$key|$name"); fi
        "$wine" reg add "$key" /v "$name" /d "${desktop_settings[i + 2]}" /f >/dev/null
    done
}

unset_desktop() {
    local key entry
    for key in "${added_keys[@]}"; do
        "$wine" reg delete "$key" /f >/dev/null 2>&1 || true
    done
    for entry in "${added_values[@]}"; do
        "$wine" reg delete "${entry%|*}" /v "${entry##*|}" /f >/dev/null 2>&1 || true
    done
    added_keys=()
    added_values=()
    desktop_set=""
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    stop_process "$board_pid" "$desktop_pid"
    [ -z "$desktop_set" ] || unset_desktop
    [ -z "$database" ] || "$scripts/db-sql.sh" "$SARTELO_TEST_SERVER_DIR" -e "DROP DATABASE IF EXISTS $database" || true
    [ -z "$outage_server" ] || "$scripts/db-server.sh" stop "$outage_server" || true
    # The session's own processes (its services, its desktop) end a few seconds after its
    # last program.
    timeout 30 "$wineserver" -w 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

{ [ -n "${SARTELO_TEST_SERVER_DIR:-}" ] && [ -f "$SARTELO_TEST_SERVER_DIR/my.cnf" ]; } ||
    fail "no test server: run it through scripts/windows/test.sh"
{ [ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ]; } ||
    fail "no Wine prefix or X display: run it through scripts/windows/test.sh"
[ -f "$program" ] || fail "no $program: build it with scripts/windows/build.sh"
screen=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
[ "$screen" = 1920x1080 ] || fail "the screen is ${screen:-unknown}, the checks need 1920x1080"

start_board() { # start_board OPTION_FOLDER [ARGUMENT...]
    local options=$1
    shift
    MARIADB_HOME=$options "$scripts/windows/wine-run.sh" "$program" "$@" >"$work/board.log" 2>&1 &
    board_pid=$!
}

screenshot() { import -window root "$work/screen.png"; }
# The most frequent colour of a rectangle of the last screenshot (white and grey left out),
# and how many of its pixels are near COLOUR: colour_in X Y W H [COLOUR]
colour_in() { python3 "$root/tests/support/tools/dominant-colour.py" "$work/screen.png" "$@"; }

# The status colours, as the board paints them.
declare -A colour=([open]="#800080" [approval]="#000080" [collection]="#008000" [free]="#808080")

# An option folder with the test server's port and password, and the yard's database.
yard_options() {
    [ -z "$database" ] || return 0
    database=sartelo_windows_e2e_$$
    mkdir -p "$work/yard"
    { cat "$SARTELO_TEST_SERVER_DIR/my.cnf"; printf '\n[sartelo]\ndatabase=%s\n' "$database"; } >"$work/yard/my.cnf"
    # The sample yard is written for a database `tolmara`: here it goes into ours.
    local yard
    yard=$(grep -vx 'USE tolmara;' "$scripts/demo/sample-yard.sql")
    ! grep -qiE '^[[:space:]]*use[[:space:]]' <<<"$yard" || fail "the sample yard names a database of its own"
    "$scripts/db-sql.sh" "$SARTELO_TEST_SERVER_DIR" -e "CREATE DATABASE $database CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
    { cat "$root/tests/fixtures/schema.sql"; echo; printf '%s\n' "$yard"; } |
        "$scripts/db-sql.sh" "$SARTELO_TEST_SERVER_DIR" "$database" --batch
}

board_window() { windows "Varvel Sistemas" | head -n 1; }
window_geometry() { xwininfo -id "$1" | sed -n 's/^ *-geometry *//p'; }
window_at() { [ "$(window_geometry "$1")" = "$2" ]; } # window_at WINDOW WIDTHxHEIGHT+X+Y

close_board() { # close_board: as a window manager's close button does; exit code 0
    local rc
    python3 "$root/tests/app/close-window.py" "$(board_window)"
    wait_for 10 ended "$board_pid" || fail "the program did not end after its window was closed"
    rc=$(exit_code_of "$board_pid"); board_pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0: $(cat "$work/board.log")"
}

scenario_startup_fails() {
    mkdir -p "$work/no-server"
    printf '[client]\nport=1\n' >"$work/no-server/my.cnf"
    start_board "$work/no-server"
    wait_for 60 has_window Sartelo || fail "no error box appeared"
    sleep 1
    [ "$(count_windows Sartelo)" -eq 1 ] || fail "expected one error box, saw $(count_windows Sartelo)"
    no_window "Varvel Sistemas" || fail "the board was shown"
    dismiss_box Sartelo
    # Well within the time after which the box goes by itself.
    wait_for 10 ended "$board_pid" || fail "the program did not end after the box was dismissed"
    rc=$(exit_code_of "$board_pid"); board_pid=""
    [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
    log "one error box, board never shown, exit code 1 once it was dismissed"
}

# Where a car stands in the maximized window: slot COLUMN (1 the rightmost) of ROW, in
# screen pixels. The window's client area is the desktop's width, under Wine's caption;
# the slots are 64 pixels wide (rows 1 and 4 have no wide one) and the rows 67 high.
car_in_window() { # car_in_window ROW COLUMN
    echo "$((1920 - 64 * $2 + 12)) $((36 + 67 * ($1 - 1))) 40 18"
}
car_colour() { # car_colour ROW COLUMN: of the last screenshot
    local x y w h
    read -r x y w h < <(car_in_window "$1" "$2")
    colour_in "$x" "$y" "$w" "$h"
}
# A balloon: a window of the program's over the others (override-redirect, as Wine makes a
# tool tip's), mostly of the balloon's colour. Sets $balloon_geometry.
balloon_shown() {
    local balloon info near x y width height
    balloon=$(windows Sartelo)
    [ "$(echo "$balloon" | grep -c .)" -eq 1 ] || return 1
    info=$(xwininfo -id "$balloon")
    [[ "$info" == *"Override Redirect State: yes"* ]] || return 1
    # xwininfo's own figures: xdotool's position of a window right under the root is off.
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    width=$(sed -n 's/^ *Width: *//p' <<<"$info")
    height=$(sed -n 's/^ *Height: *//p' <<<"$info")
    screenshot
    read -r _ near < <(colour_in "$x" "$y" "$width" "$height" "#ffffdc")
    balloon_geometry="${width}x$height at $x,$y"
    [ "$near" -ge $((width * height / 2)) ]
}
# Whether the first refresh is on the screen: the board shows free slots until its first
# tick, 5 s after it starts, and the desktop's own colour until it has painted.
has_status() { [[ " ${colour[open]} ${colour[approval]} ${colour[collection]} " == *" $1 "* ]]; }
yard_painted() { screenshot && has_status "$(car_colour 1 1)"; }
wall_painted() { screenshot && has_status "$(colour_in 1815 125 70 60)"; }

scenario_yard() {
    local board slots=() seen expected="" status column shown x y
    yard_options
    set_desktop
    xdotool mousemove 300 1000 # away from the slots
    start_board "$work/yard"
    wait_for 60 has_window "Varvel Sistemas" || fail "the board did not appear: $(cat "$work/board.log")"
    desktop_pid=$(xdotool getwindowpid "$(windows "$desktop - Wine desktop")" 2>/dev/null) ||
        fail "the board is not on the desktop $desktop"
    wait_for 20 yard_painted || fail "the yard was not painted: slot 1 shows $(car_colour 1 1)"
    no_window Sartelo || fail "an error box is open: $(cat "$work/board.log")"

    # Row 1 holds slots 1 to 15 from the right: the sample yard's first fifteen orders by
    # sequencia (scripts/demo/sample-yard.sql). Its 45 orders take three rows: row 4 is free.
    for column in $(seq 1 15); do
        slots+=("$(car_colour 1 "$column")")
    done
    seen="${slots[*]}"
    for status in open open open collection open approval approval approval collection open \
        collection collection open collection collection; do
        expected+="${expected:+ }${colour[$status]}"
    done
    [ "$seen" = "$expected" ] || fail "row 1 shows $seen, expected $expected"
    for column in 1 15; do
        shown=$(car_colour 4 "$column")
        [ "$shown" = "${colour[free]}" ] || fail "free slot $column of row 4 shows $shown"
    done
    log "slots painted: row 1 $seen, row 4 free"

    # A balloon over slot 1, in the active window only, as Qt shows tool tips.
    board=$(board_window)
    xdotool windowfocus --sync "$board"
    read -r x y _ < <(car_in_window 1 1)
    xdotool mousemove $((x + 18)) $((y + 8))
    sleep 0.3
    xdotool mousemove $((x + 20)) $((y + 10))
    wait_for 5 balloon_shown || fail "no balloon on hover"
    xdotool mousemove 300 1000
    wait_for 5 no_window Sartelo || fail "the balloon stayed after the pointer left"
    log "a balloon on hover ($balloon_geometry), gone on leave"

    close_board
    # Wine's desktop goes by itself once its last window has.
    wait_for 20 process_gone "$desktop_pid" || stop_process "$desktop_pid"
    desktop_pid=""
    unset_desktop
    log "closed, exit code 0"
}

scenario_wall() {
    local board geometry edge near
    yard_options
    xdotool mousemove 300 1000
    start_board "$work/yard" --wall
    wait_for 60 has_window "Varvel Sistemas" || fail "the board did not appear: $(cat "$work/board.log")"
    wait_for 20 wall_painted || fail "the yard was not painted: slot 1 shows $(colour_in 1815 125 70 60)"
    board=$(board_window)
    geometry=$(window_geometry "$board")
    [ "$geometry" = 1920x1080+0+0 ] || fail "the board's window is $geometry, not the whole screen"
    # Slot 1, an open order, in the top right-hand corner under the legend's band.
    [ "$(colour_in 1815 125 70 60)" = "${colour[open]}" ] || fail "slot 1 shows $(colour_in 1815 125 70 60)"
    # The grid reaches the bottom right-hand corner: the last slot there, a free one.
    [ "$(colour_in 1815 975 70 60)" = "${colour[free]}" ] ||
        fail "the bottom right-hand slot shows $(colour_in 1815 975 70 60)"
    # Wherever the board does not reach, the X screen shows black: none on any of its edges.
    for edge in "0 0 1920 1" "0 1079 1920 1" "0 0 1 1080" "1919 0 1 1080"; do
        # shellcheck disable=SC2086  # X Y W H
        read -r _ near < <(colour_in $edge "#000000")
        [ "$near" -eq 0 ] || fail "the screen's edge $edge shows $near black pixels"
    done
    no_window Sartelo || fail "an error box is open: $(cat "$work/board.log")"
    log "the board fills the screen: $geometry, painted to its edges"
    # A TV that renegotiates its mode, again and again: each time the board fills the screen
    # anew within a second. Windows tells its windows of a mode changed through its own call
    # (a mode changed behind Wine's back, with xrandr alone, reaches no window under Wine).
    # The X screen is left as it was, for the checks after this one.
    xrandr --newmode sartelo-1366x768 85.25 1366 1440 1576 1784 768 771 781 798 -hsync +vsync
    xrandr --addmode screen sartelo-1366x768
    local size took
    for size in 1366x768 1920x1080 1366x768 1920x1080; do
        "$scripts/windows/wine-run.sh" "$build/set-display-mode.exe" "${size%x*}" "${size#*x}" ||
            fail "the display's mode could not be set to $size"
        took=$(within_ms 1000 window_at "$board" "$size+0+0") ||
            fail "the screen went to $size: the board is at $(window_geometry "$board") 1 s later"
        log "the screen went to $size: the board filled it after $took ms"
    done
    xrandr --delmode screen sartelo-1366x768
    xrandr --rmmode sartelo-1366x768
    close_board
    log "closed, exit code 0"
}

# A refresh that fails while a server of the check's own is down, and works again once it is
# back: what the board wrote to standard error is what it reported to the event log.
scenario_event_log() {
    local events
    outage_server=$work/outage-db
    "$scripts/db-server.sh" start "$outage_server" "o$(head -c 8 /dev/urandom | od -An -tx1 | tr -d ' \n')" >/dev/null
    "$scripts/db-sql.sh" "$outage_server" -e "CREATE DATABASE tolmara CHARACTER SET utf8mb4"
    "$scripts/db-sql.sh" "$outage_server" tolmara <"$root/tests/fixtures/schema.sql"
    WINEDEBUG=+eventlog start_board "$outage_server"
    wait_for 60 has_window "Varvel Sistemas" || fail "the board did not appear: $(cat "$work/board.log")"
    sleep 6 # the first refresh, 5 s after the start
    no_window Sartelo || fail "an error box is open before the outage: $(cat "$work/board.log")"
    "$scripts/db-server.sh" halt "$outage_server"
    wait_for 20 has_window Sartelo || fail "no error box during the outage"
    "$scripts/db-server.sh" restart "$outage_server" >/dev/null
    # The box closes itself when a refresh succeeds again.
    wait_for 30 no_window Sartelo || fail "the error box stayed after the server came back: $(cat "$work/board.log")"
    close_board
    events=$(python3 "$root/tests/support/tools/event-log.py" "$work/board.log") ||
        fail "the event log's calls are not the lines on standard error: $events"
    [[ "$(head -n 1 <<<"$events")" == "error "?* ]] || fail "the outage was not reported first, as an error: $events"
    [ "$(tail -n 1 <<<"$events")" = "information The refresh succeeded again." ] ||
        fail "the recovery was not reported last, as information: $events"
    log "the event log's calls: $(tr '\n' '|' <<<"$events")"
    "$scripts/db-server.sh" stop "$outage_server"
    outage_server=""
}

# The program as Explorer, a shortcut or the Run entry starts it, without standard handles:
# Wine's start.exe, which gives back the program's exit code.
answer_box() { # answer_box ARGUMENT EXIT_CODE TEXT: one box with TEXT, dismissed, EXIT_CODE
    local rc
    WINEDEBUG=+msgbox "$wine" start /wait /unix "$program" "$1" >"$work/answer.log" 2>&1 &
    board_pid=$!
    wait_for 30 has_window Sartelo || fail "$1: no box appeared: $(cat "$work/answer.log")"
    sleep 1
    [ "$(count_windows Sartelo)" -eq 1 ] || fail "$1: expected one box, saw $(count_windows Sartelo)"
    grep -qF "MSGBOX_OnInit L\"$3" "$work/answer.log" || fail "$1: the box does not say $3: $(grep -a MSGBOX "$work/answer.log")"
    running "$board_pid" || fail "$1: the program ended before its box was dismissed"
    dismiss_box Sartelo
    wait_for 20 ended "$board_pid" || fail "$1: the program did not end after its box was dismissed"
    rc=$(exit_code_of "$board_pid"); board_pid=""
    [ "$rc" -eq "$2" ] || fail "$1: exit code $rc, expected $2"
    log "$1: one box saying \"$3...\", exit code $rc once it was dismissed"
}

scenario_answers() {
    local rc
    answer_box --bogus 2 "Sartelo: unknown option '--bogus'\nUsage: Sartelo [--wall]"
    answer_box --version 0 "Sartelo $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
    # Started with its output redirected, as from a script: there, and no box.
    rc=0
    "$wine" "$program" --bogus >"$work/answer.out" 2>"$work/answer.err" || rc=$?
    [ "$rc" -eq 2 ] || fail "--bogus redirected: exit code $rc, expected 2"
    grep -qxF "Usage: Sartelo [--wall]" "$work/answer.err" || fail "--bogus redirected: no usage on standard error"
    "$wine" "$program" --help >"$work/answer.out" 2>/dev/null || fail "--help redirected did not end with 0"
    grep -qxF "Usage: Sartelo [--wall]" "$work/answer.out" || fail "--help redirected: no usage on standard output"
    no_window Sartelo || fail "a box opened with the output redirected"
    log "redirected: the usage on standard error and output, no box"
}

# Connections that the server saw end without the client's goodbye (COM_QUIT): a program
# that ended without closing its connection, as one ended on the spot does.
aborted_clients() {
    "$scripts/db-sql.sh" "$SARTELO_TEST_SERVER_DIR" -N -e "SHOW GLOBAL STATUS LIKE 'Aborted_clients'" | awk '{print $2}'
}

scenario_console_ctrl() {
    # The board started from a console it shares: Ctrl+C ends it as closing its window does,
    # its connection closed as on close. (Windows' own handler, and Wine's, end the program
    # on the spot; Wine's with exit code 0.) Ctrl+Break takes the same way through the board,
    # but Wine 8 cannot press it for a whole console (error 6).
    local moment title options aborted rc took
    declare -A when=([box]="while the start-up box is up" [running]="while the board runs")
    mkdir -p "$work/no-server"
    printf '[client]\nport=1\n' >"$work/no-server/my.cnf"
    yard_options
    windows_path() { printf 'Z:%s' "${1//\//\\}"; }
    for moment in box running; do
        if [ "$moment" = box ]; then title=Sartelo options=$work/no-server; else title="Varvel Sistemas" options=$work/yard; fi
        rm -f "$work/go" "$work/result"
        aborted=$(aborted_clients)
        MARIADB_HOME=$options "$scripts/windows/wine-run.sh" "$build/console-ctrl.exe" "$(windows_path "$work/go")" \
            c "$(windows_path "$work/result")" "$(windows_path "$program")" >"$work/board.log" 2>&1 &
        board_pid=$!
        wait_for 60 has_window "$title" || fail "no window \"$title\" appeared: $(cat "$work/board.log")"
        touch "$work/go"
        wait_for 20 ended "$board_pid" || fail "Ctrl+C ${when[$moment]}: the console tool still runs"
        rc=$(exit_code_of "$board_pid"); board_pid=""
        [ "$rc" -eq 0 ] || fail "Ctrl+C ${when[$moment]}: the board did not end: $(cat "$work/board.log")"
        read -r rc took <"$work/result"
        [ "$rc" -eq 0 ] || fail "Ctrl+C ${when[$moment]}: exit code $rc, expected 0"
        # The server tells a connection that ended without its goodbye at once.
        sleep 0.5
        [ "$(aborted_clients)" -eq "$aborted" ] || fail "Ctrl+C ${when[$moment]}: the board's connection was cut, not closed"
        # Wine takes some 2 s to end a program that has a console, however it ends.
        log "Ctrl+C ${when[$moment]}: ended $took ms after, exit code 0, its connection closed"
    done
}

scenario_session_end() {
    # Windows may end a program any time after it has answered WM_ENDSESSION: the board ends
    # there and then, as on close (its connection closed, not cut), whether it shows its
    # start-up box or runs.
    local moment title took rc aborted
    declare -A when=([box]="while the start-up box is up" [running]="while the board runs")
    mkdir -p "$work/no-server"
    printf '[client]\nport=1\n' >"$work/no-server/my.cnf"
    yard_options
    for moment in box running; do
        if [ "$moment" = box ]; then
            title=Sartelo
            start_board "$work/no-server"
        else
            title="Varvel Sistemas"
            start_board "$work/yard"
        fi
        wait_for 60 has_window "$title" || fail "no window \"$title\" appeared: $(cat "$work/board.log")"
        aborted=$(aborted_clients)
        "$scripts/windows/wine-run.sh" "$build/end-session.exe" "$title" || fail "the log-off was refused ${when[$moment]}"
        took=$(within_ms 1000 ended "$board_pid") || fail "a log-off ${when[$moment]}: the board still runs 1 s later"
        rc=$(exit_code_of "$board_pid"); board_pid=""
        [ "$rc" -eq 0 ] || fail "a log-off ${when[$moment]}: exit code $rc, expected 0"
        sleep 0.5
        [ "$(aborted_clients)" -eq "$aborted" ] || fail "a log-off ${when[$moment]}: the board's connection was cut, not closed"
        log "a log-off ${when[$moment]}: ended $took ms after, exit code 0, its connection closed"
    done
}

scenarios=("$@")
[ ${#scenarios[@]} -gt 0 ] || scenarios=(startup-fails yard wall event-log answers session-end console-ctrl)
for scenario in "${scenarios[@]}"; do
    case "$scenario" in
    startup-fails) scenario_startup_fails ;;
    yard) scenario_yard ;;
    wall) scenario_wall ;;
    event-log) scenario_event_log ;;
    answers) scenario_answers ;;
    session-end) scenario_session_end ;;
    console-ctrl) scenario_console_ctrl ;;
    *) fail "unknown scenario" ;;
    esac
    echo "PASS: windows e2e $scenario"
done
scenario=windows-e2e
# Nothing of Wine outlives the programs it ran.
timeout 60 "$wineserver" -w || fail "the Wine session did not end after the board"
