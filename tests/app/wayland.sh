#!/usr/bin/env bash
# End-to-end checks of the real program under a Wayland compositor with a headless output,
# read from its screenshots and from the compositor's own idle protocol.
#   wayland.sh SCENARIO PROGRAM [FAKE-SCREENSAVER]
# Each scenario starts its own private database server and compositor, and stops both,
# and every process it started, pass or fail. FAKE-SCREENSAVER is a desktop's screen saver
# service for a private session bus (tests/support/tools).
set -euo pipefail

scenario=$1
program=$2
fake_screensaver=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scripts=$(cd "$here/../../scripts" && pwd)
tools="$here/../support/tools"
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-wayland.XXXXXX")
db="$work/db"
board_pid=""
bus_pids=()

cleanup() {
    stop_process "$board_pid" "${bus_pids[@]}"
    stop_wayland
    "$scripts/db-server.sh" stop "$db" >/dev/null 2>&1 || true
    rm -rf "$work"
}

# shellcheck source=SCRIPTDIR/../support/tools/wayland-session.sh
. "$tools/wayland-session.sh"
# shellcheck source=SCRIPTDIR/../support/tools/session-bus.sh
. "$tools/session-bus.sh"
trap cleanup EXIT

# shellcheck source=SCRIPTDIR/../support/tools/sample-board.sh
. "$tools/sample-board.sh"

# Closes the window TITLE as the compositor's close does, and checks that the program then
# ends within 10 s with exit code CODE: closed_ends_with TITLE CODE
closed_ends_with() {
    local rc
    wl_close "$1"
    wait_for 10 ended "$board_pid" || fail "the program did not end after its window \"$1\" was closed"
    rc=$(exit_code_of "$board_pid"); board_pid=""
    [ "$rc" -eq "$2" ] || fail "exit code $rc, expected $2: $(cat "$work/board.log")"
}

shot="$work/screen.ppm"
# The most frequent colour of a rectangle of the last screenshot (white and the window's grey
# left out), and how many of its pixels are near COLOUR: colour_at X Y W H [COLOUR]
colour_at() { python3 "$tools/dominant-colour.py" "$shot" "$@"; }
near() { colour_at "$@" | cut -d' ' -f2; } # near X Y W H COLOUR: that count alone
ink_box() { python3 "$tools/ink-box.py" "$shot" "$@"; }

# Whether the last screenshot, WIDTH x HEIGHT, shows the wall board from edge to edge: its
# top row all the band's grey, its bottom row and its right-hand column, below the band, the
# frame of the slots' area. The compositor's background at an edge, or a board larger than
# the output (cut at its right or bottom), or a title bar fails it; it says where.
fills_output() { # fills_output WIDTH HEIGHT
    local w=$1 h=$2 below=$(($2 / 5))
    [ "$(near 0 0 "$w" 1 "#efefef")" -eq "$w" ] || { echo "the top row is not all the band's grey"; return 1; }
    [ "$(near 0 $((h - 1)) "$w" 1 "#9f9f9f")" -eq "$w" ] || { echo "the bottom row is not the board's frame"; return 1; }
    [ "$(near $((w - 1)) "$below" 1 $((h - below)) "#9f9f9f")" -eq $((h - below)) ] ||
        { echo "the right-hand column is not the board's frame"; return 1; }
}
# Waits up to two seconds for a screenshot that shows the board filling an output of SIZE,
# and says how long it took in milliseconds, screenshots included: filled_in_time WIDTHxHEIGHT
# (the board follows in well under a second; the screenshots of the largest mode take a
# good part of one on a busy machine).
filled_in_time() {
    local start why
    start=$(now_ms)
    while :; do
        wl_shot "$shot"
        why=$(fills_output "${1%x*}" "${1#*x}") && { echo $(($(now_ms) - start)); return 0; }
        [ $(($(now_ms) - start)) -le 2000 ] || fail "2 s after the output went to $1, $why"
        sleep 0.05
    done
}
# The board's window as the compositor has it fills the output of SIZE, full screen.
window_fills() { # window_fills WIDTHxHEIGHT
    local rect fullscreen
    read -r rect fullscreen _ < <(wl_window "Varvel Sistemas") || return 1
    [ "$rect" = "$1+0+0" ] && [ "$fullscreen" -eq 1 ]
}
# The first order's purple car in the top right-hand corner of a 1920 x 1080 board, once
# the first refresh has painted it.
first_car() { wl_shot "$shot" && [ "$(ink_box 1440 100 480 300 "#800080")" != none ]; }
fired() { [ -e "$work/idle" ]; }

title=$(basename "$program"); title=${title%%.*}; title="${title:0:1}$(echo "${title:1}" | tr '[:upper:]' '[:lower:]')"

case "$scenario" in
wall)
    # A 1080p TV under a Wayland compositor, with a desktop's screen saver service on the
    # session bus as GNOME's and KDE's: the board fills the output, full screen, without a
    # title bar, its yard painted under the wall band; the compositor's idleness (2 s here)
    # is held off while it runs, and comes once it has ended; the service is asked too.
    start_db & db_started=$!
    start_wayland 1920x1080
    wait "$db_started" || fail "the database server did not start"
    start_bus
    DBUS_SESSION_BUS_ADDRESS="$bus_address" start_board --wall
    wait_for 20 wl_has_window "Varvel Sistemas" || fail "the board did not appear: $(cat "$work/board.log")"
    start_idle_watch "$work/idle"
    watched=$(now_ms)
    window_fills 1920x1080 || fail "the board is not full screen on the output: $(wl_window "Varvel Sistemas")"
    wait_for 20 first_car || fail "the first refresh did not paint the yard"
    wl_shot "$shot"
    why=$(fills_output 1920 1080) || fail "the board does not fill the output: $why"
    corner_slots_painted
    # The band across the top: the legend's four cars, its title, and the clock at the right.
    read -r legend_open _ < <(colour_at 0 40 80 65)
    read -r legend_approval _ < <(colour_at 360 40 80 65)
    read -r legend_collection _ < <(colour_at 1050 40 80 65)
    read -r legend_free _ < <(colour_at 1560 40 80 65)
    [ "$legend_open/$legend_approval/$legend_collection/$legend_free" = "#800080/#000080/#008000/#808080" ] ||
        fail "the band's legend shows $legend_open/$legend_approval/$legend_collection/$legend_free"
    [ "$(ink_box 0 0 400 40)" != none ] || fail "the band has no title"
    read -r clock_x _ clock_w _ < <(ink_box 1700 0 220 108)
    [ "$((clock_x + clock_w))" -ge 1910 ] || fail "the clock does not reach the right-hand edge: $clock_x+$clock_w"
    log "full screen on 1920x1080, its yard painted under the band, edge to edge"
    # Twice the idle time-out at least since the watcher started, with no input at all; the
    # watcher's mark, once made, stays.
    while [ $(($(now_ms) - watched)) -lt 5000 ]; do sleep 0.2; done
    ! fired || fail "the compositor went idle while the board ran"
    log "no idleness for $(($(now_ms) - watched)) ms while the board ran"
    closed_ends_with "Varvel Sistemas" 0
    ended_at=$(now_ms)
    wait_for 6 fired || fail "the compositor did not go idle after the board ended"
    log "closed, exit code 0; the compositor went idle $(($(now_ms) - ended_at)) ms later"
    screensaver_held_and_let_go
    log "the session's screen saver service was held off while the board ran, and let go after it"
    ;;
modes)
    # The TV renegotiates its mode after standby, again and again: each time, the board fills
    # the output anew at once, from edge to edge, neither short of it nor cut.
    start_db & db_started=$!
    start_wayland 1920x1080
    wait "$db_started" || fail "the database server did not start"
    start_board --wall
    wait_for 20 wl_has_window "Varvel Sistemas" || fail "the board did not appear: $(cat "$work/board.log")"
    filled_in_time 1920x1080 >/dev/null
    for mode in 1280x720 2560x1440 800x600 1920x1080 1366x768 1920x1080; do
        output_mode "$mode"
        took=$(filled_in_time "$mode")
        window_fills "$mode" || fail "the board is not full screen on $mode: $(wl_window "Varvel Sistemas")"
        log "the output went to $mode: the board filled it after $took ms"
    done
    no_error=$(wl_window "$title" || true)
    [ -z "$no_error" ] || fail "an error box is open: $(cat "$work/board.log")"
    closed_ends_with "Varvel Sistemas" 0
    log "closed, exit code 0"
    ;;
startup-box)
    # A wall board started before its server is there, after a power cut: its start-up box
    # holds the compositor's idleness off too while it is up, and the board ends with exit
    # code 1 once it is closed.
    start_wayland 1920x1080
    mkdir -p "$db"
    printf '[client]\nport=1\n' >"$db/my.cnf"
    start_board --wall
    wait_for 20 wl_has_window "$title" || fail "no start-up box appeared: $(cat "$work/board.log")"
    start_idle_watch "$work/idle"
    sleep 5
    ! fired || fail "the compositor went idle while the start-up box was up"
    running "$board_pid" || fail "the program ended with its start-up box"
    closed_ends_with "$title" 1
    wait_for 6 fired || fail "the compositor did not go idle after the board ended"
    log "no idleness for 5 s with the start-up box up; exit code 1 once closed, idle after"
    ;;
not-wall)
    # The control of the idle checks: the board without --wall, a window like any other, holds
    # nothing off, and the idle watcher sees the compositor go idle while it is shown.
    start_db & db_started=$!
    start_wayland 1920x1080
    wait "$db_started" || fail "the database server did not start"
    start_board
    wait_for 20 wl_has_window "Varvel Sistemas" || fail "the board did not appear: $(cat "$work/board.log")"
    start_idle_watch "$work/idle"
    wait_for 6 fired || fail "the compositor did not go idle with a board that holds nothing off"
    running "$board_pid" || fail "the board ended"
    closed_ends_with "Varvel Sistemas" 0
    log "idle after 2 s with the board shown without --wall; closed, exit code 0"
    ;;
*)
    fail "no scenario \"$scenario\""
    ;;
esac
