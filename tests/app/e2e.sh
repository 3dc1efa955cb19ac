#!/usr/bin/env bash
# shellcheck disable=SC2119  # start_x takes a screen size only where a scenario needs another
# End-to-end checks of the real program under Xvfb, with real input from xdotool.
#   e2e.sh SCENARIO PROGRAM [X-SAVER-STATE [FAKE-SCREENSAVER]]
# Each scenario starts its own private database server and X server (start_x, of the size
# it needs) and stops both, and every process it started, pass or fail. X-SAVER-STATE is
# the program that reads the screen saver's state, FAKE-SCREENSAVER a desktop's screen
# saver service for a private session bus (both tests/support/tools).
set -euo pipefail

scenario=$1
program=$2
saver_state=${3:-}
fake_screensaver=${4:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scripts=$(cd "$here/../../scripts" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-e2e.XXXXXX")
db="$work/db"
board_pid=""
stalled_server="" # a server stopped with SIGSTOP, resumed before it is stopped for good
xvfb_pid=""
bus_pids=()
helper_pids=() # other helpers of a scenario's own

cleanup() {
    [ -z "$stalled_server" ] || kill -CONT "$stalled_server" 2>/dev/null || true
    stop_process "$board_pid" "${bus_pids[@]}" "${helper_pids[@]}"
    stop_x
    "$scripts/db-server.sh" stop "$db" >/dev/null 2>&1 || true
    rm -rf "$work"
}

# shellcheck source=SCRIPTDIR/../support/tools/x-session.sh
. "$here/../support/tools/x-session.sh"
# shellcheck source=SCRIPTDIR/../support/tools/session-bus.sh
. "$here/../support/tools/session-bus.sh"
trap cleanup EXIT

# shellcheck source=SCRIPTDIR/../support/tools/sample-board.sh
. "$here/../support/tools/sample-board.sh"

# Closes the board's window as a window manager does, and checks that the program ends
# within SECONDS (10) with exit code 0: close_board [SECONDS [WHAT_IF_IT_DOES_NOT]]
close_board() {
    local board rc
    board=$(windows "Varvel Sistemas" | head -n 1)
    python3 "$here/close-window.py" "$board"
    wait_for "${1:-10}" ended "$board_pid" || fail "${2:-the program did not end after its window was closed}"
    rc=$(exit_code_of "$board_pid"); board_pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0"
}

# The most frequent colour of a rectangle of the screen (white and grey left out), and
# how many of its pixels are near COLOUR: colour_at X Y W H [COLOUR]
# Dismisses the start-up box TITLE of the board started last, which must then end with exit
# code 1, as a board that could not start does.
dismissed_ends_with_1() {
    local rc
    dismiss_box "$1"
    wait_for 10 ended "$board_pid" || fail "the program did not end after the box was dismissed"
    rc=$(exit_code_of "$board_pid"); board_pid=""
    [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
}

colour_at() {
    import -window root "$work/screen.png"
    python3 "$here/../support/tools/dominant-colour.py" "$work/screen.png" "$@"
}
saver() { "$saver_state"; }
saver_on() { [ "$(saver)" = on ]; }
not() { ! "$@"; }
ink_box() { python3 "$here/../support/tools/ink-box.py" "$@"; }
# The ink box of the first order's purple car, in the top right-hand corner of a 1920 x 1080
# wall board; fails while it is not painted.
first_car() {
    local found
    import -window root "$work/car.png"
    found=$(ink_box "$work/car.png" 1440 0 480 400 "#800080")
    [ "$found" != none ] && echo "$found"
}

# The board window's geometry as the X server has it: WIDTHxHEIGHT+X+Y.
board_geometry() {
    xwininfo -id "$(windows "Varvel Sistemas" | head -n 1)" |
        awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
             END {print w "x" h "+" x "+" y}'
}
# The monitors of the X screen, one WIDTHxHEIGHT+X+Y a line.
monitors() { xrandr --listmonitors | sed -n 's|^ *[0-9]*: [^ ]* \([0-9]*\)/[0-9]*x\([0-9]*\)/[0-9]*+\([0-9]*\)+\([0-9]*\) .*|\1x\2+\3+\4|p'; }
fills_a_monitor() { monitors | grep -qxF "$(board_geometry)"; }
# Whether the board fills WHAT: a geometry, or "a monitor", any of them.
board_fills() { if [ "$1" = "a monitor" ]; then fills_a_monitor; else [ "$(board_geometry)" = "$1" ]; fi; }
# Waits up to one second for the board to fill WHAT, and says how long it took, in
# milliseconds: filled_within_a_second WHAT
filled_within_a_second() {
    within_ms 1000 board_fills "$1" ||
        fail "the board is at $(board_geometry) 1 s later, not filling $1 ($(monitors | tr '\n' ' '))"
}
# Waits up to a second more for the board to be painted to the edges of GEOMETRY: a
# screenshot taken within that second shows it.
painted_within_a_second() {
    local start taken why
    start=$(now_ms)
    while :; do
        taken=$(now_ms)
        why=$(painted_to_edges "$1") && return 0
        [ $((taken - start)) -le 1000 ] || fail "1 s later, $why"
    done
}
# No black pixel (the bare X screen) on any edge of the rectangle WIDTHxHEIGHT+X+Y, in one
# screenshot; or it says where: painted_to_edges GEOMETRY
painted_to_edges() {
    local w h x y edge near
    IFS='x+' read -r w h x y <<<"$1"
    import -window root "$work/edges.ppm"
    for edge in "$x $y $w 1" "$x $((y + h - 1)) $w 1" "$x $y 1 $h" "$((x + w - 1)) $y 1 $h"; do
        # shellcheck disable=SC2086  # X Y W H
        read -r _ near < <(python3 "$here/../support/tools/dominant-colour.py" "$work/edges.ppm" $edge "#000000")
        [ "$near" -eq 0 ] || { echo "at $1 the screen's edge $edge shows $near black pixels"; return 1; }
    done
}
# The board's own lines in its output: those that open with a local date and time.
stamped_lines() { grep -E '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}' "$work/board.log" || true; }

title=$(basename "$program"); title=${title%%.*}; title="${title:0:1}$(echo "${title:1}" | tr '[:upper:]' '[:lower:]')"

case "$scenario" in
startup-fails)
    # No server at all: one error box, no board, exit code 1 once the box is dismissed.
    start_x
    mkdir -p "$db"
    printf '[client]\nport=1\n' > "$db/my.cnf"
    start_board
    wait_for 20 has_window "$title" || fail "no error box appeared"
    sleep 1
    [ "$(count_windows "$title")" -eq 1 ] || fail "expected one error box, saw $(count_windows "$title")"
    no_window "Varvel Sistemas" || fail "the board was shown"
    dismissed_ends_with_1 "$title"
    log "one error box, board never shown, exit code 1"
    # The box's text went to standard error too: one line, stamped, naming what was tried.
    stamped=$(stamped_lines)
    [ "$(printf '%s\n' "$stamped" | grep -c .)" -eq 1 ] || fail "expected one line on standard error: $(cat "$work/board.log")"
    case "$stamped" in
    *"Connection error: "*" — Server 127.0.0.1, port 1, user root, database tolmara. — Option files read, groups [sartelo], [client]"*"$db/my.cnf."*) ;;
    *) fail "the line on standard error does not name what was tried: $stamped" ;;
    esac
    log "standard error: $stamped"
    ;;
close)
    start_x
    start_db
    start_board
    wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear"
    sleep 6 # one refresh
    no_window "$title" || fail "an error box is open: $(cat "$work/board.log")"
    close_board
    log "closed, exit code 0"
    ;;
outage)
    start_x
    start_db
    start_board
    wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear"
    sleep 6
    no_window "$title" || fail "an error box is open before the outage"
    "$scripts/db-server.sh" kill "$db"
    log "server stopped"
    wait_for 12 has_window "$title" || fail "no error box during the outage"
    # Three more ticks with the server down: still only one box.
    for _ in 1 2 3; do
        sleep 5
        n=$(count_windows "$title")
        [ "$n" -eq 1 ] || fail "expected one error box during the outage, saw $n"
        running "$board_pid" || fail "the program ended during the outage"
    done
    "$scripts/db-server.sh" restart "$db"
    log "server back"
    wait_for 12 no_window "$title" || fail "the error box did not close after the server came back"
    running "$board_pid" || fail "the program ended"
    log "one box during the outage, closed by itself once the server was back"
    close_board
    # Standard error: the box's texts, each once as it came, and the refresh that worked again last.
    stamped=$(stamped_lines)
    [ -n "$stamped" ] || fail "nothing on standard error during the outage"
    [ "$(printf '%s\n' "$stamped" | tail -n 1 | cut -d' ' -f2-)" = "The refresh succeeded again." ] ||
        fail "the last line on standard error is not the refresh that worked again: $stamped"
    [ "$(printf '%s\n' "$stamped" | cut -d' ' -f2- | uniq -d)" = "" ] || fail "a text was logged twice in a row: $stamped"
    log "standard error: $(printf '%s\n' "$stamped" | wc -l) lines, the last: $(printf '%s\n' "$stamped" | tail -n 1)"
    ;;
readable-password)
    # The option file with the password may be read by everyone: one warning on standard
    # error naming it and the cure, never the password, and the board runs as ever.
    start_x
    start_db
    chmod 644 "$db/my.cnf"
    start_board
    wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear: $(cat "$work/board.log")"
    sleep 6 # one refresh
    no_window "$title" || fail "an error box is open: $(cat "$work/board.log")"
    close_board
    stamped=$(stamped_lines)
    [ "$(printf '%s\n' "$stamped" | grep -c .)" -eq 1 ] || fail "expected one line on standard error: $(cat "$work/board.log")"
    case "$stamped" in
    *" The option file $db/my.cnf holds the board's password and other accounts may read it: chmod 600 $db/my.cnf") ;;
    *) fail "no warning of the readable password file: $stamped" ;;
    esac
    password=$(sed -n 's/^password=//p' "$db/my.cnf")
    [ -n "$password" ] || fail "no password in the server's option file"
    ! grep -qF "$password" "$work/board.log" || fail "the password is in the program's output"
    log "standard error: $stamped"
    ;;
wall-startup-fails)
    # A wall board started before its server: its start-up box is as large as the board's
    # own error box would be on that screen, and so several times the designed one.
    start_x 3840x2160
    mkdir -p "$db"
    printf '[client]\nport=1\n' > "$db/my.cnf"
    box_height() { xwininfo -id "$(windows "$title" | head -n 1)" | awk '/Height:/ {print $NF}'; }
    heights=()
    for mode in "" --wall; do
        start_board $mode
        wait_for 20 has_window "$title" || fail "no error box appeared${mode:+ with $mode}"
        heights+=("$(box_height)")
        dismissed_ends_with_1 "$title"
    done
    # The balloon's scale at 3840 x 2160 is above 3.5; the box's icon and margins grow less.
    [ "${heights[1]}" -ge $((heights[0] * 5 / 2)) ] ||
        fail "the wall board's start-up box is ${heights[1]} pixels high, the designed one ${heights[0]}"
    log "the start-up box is ${heights[0]} pixels high as designed, ${heights[1]} on a 3840 x 2160 wall screen"
    ;;
startup-fails-unattended)
    # No one at the keyboard: the box goes by itself, and the program ends with exit code 1.
    start_x
    mkdir -p "$db"
    printf '[client]\nport=1\n' > "$db/my.cnf"
    start_board
    wait_for 20 has_window "$title" || fail "no error box appeared"
    wait_for 45 ended "$board_pid" || fail "the error box stayed up with no one to dismiss it"
    rc=$(exit_code_of "$board_pid"); board_pid=""
    [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
    log "the unattended error box went by itself, exit code 1"
    ;;
signals)
    # SIGTERM, SIGINT and SIGHUP end the board with exit code 0 within a second at every
    # moment: during the start-up connect (to a server that takes the connection and never
    # answers, which the board would wait on for 10 s), while the start-up box is up (no
    # server at all; it would stay 30 s), and while the board runs.
    start_x
    start_db
    mkfifo "$work/proxy.in"
    python3 "$here/../support/tools/fault-proxy.py" "$(cat "$db/port")" <"$work/proxy.in" >"$work/proxy.out" 2>&1 &
    helper_pids+=($!)
    exec {proxy}>"$work/proxy.in"
    wait_for 10 grep -q "^PORT " "$work/proxy.out" || fail "the fault proxy did not start: $(cat "$work/proxy.out")"
    proxy_port=$(sed -n "s/^PORT //p" "$work/proxy.out")
    echo hold >&"$proxy"
    wait_for 10 grep -q "^OK hold$" "$work/proxy.out" || fail "the fault proxy did not take \"hold\""
    mkdir -p "$work/held" "$work/none"
    printf '[client]\nport=%s\n' "$proxy_port" > "$work/held/my.cnf"
    printf '[client]\nport=1\n' > "$work/none/my.cnf"
    # The board's connections to the proxy, which holds them unanswered.
    connecting() { [ "$(ss -Htn state established "( dport = :$proxy_port )" | grep -c .)" -ge 1 ]; }
    declare -A when=([connect]="during the start-up connect" [box]="while the start-up box is up"
                     [running]="while the board runs")
    for moment in connect box running; do
        for signal in TERM INT HUP; do
            case $moment in
            connect)
                MARIADB_HOME="$work/held" "$program" >"$work/board.log" 2>&1 &
                board_pid=$!
                wait_for 20 connecting || fail "the board did not connect to the proxy"
                sleep 0.5
                if has_window "Varvel Sistemas" || has_window "$title"; then fail "a window is up during the connect"; fi
                ;;
            box)
                MARIADB_HOME="$work/none" "$program" >"$work/board.log" 2>&1 &
                board_pid=$!
                wait_for 20 has_window "$title" || fail "no error box appeared"
                ;;
            running)
                start_board
                wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear"
                ;;
            esac
            kill -"$signal" "$board_pid"
            took=$(within_ms 1000 ended "$board_pid") || fail "SIG$signal ${when[$moment]}: the board still runs 1 s later"
            rc=$(exit_code_of "$board_pid"); board_pid=""
            [ "$rc" -eq 0 ] || fail "SIG$signal ${when[$moment]}: exit code $rc, expected 0"
            log "SIG$signal ${when[$moment]}: ended in $took ms, exit code 0"
        done
    done
    # Started to outlive its terminal, with SIGHUP ignored (nohup), the board keeps ignoring it.
    MARIADB_HOME="$work/none" nohup "$program" >"$work/board.log" 2>&1 &
    board_pid=$!
    wait_for 20 has_window "$title" || fail "no error box appeared under nohup"
    kill -HUP "$board_pid"
    sleep 1
    running "$board_pid" || fail "under nohup, SIGHUP ended the board"
    kill -TERM "$board_pid"
    within_ms 1000 ended "$board_pid" >/dev/null || fail "under nohup, SIGTERM did not end the board"
    rc=$(exit_code_of "$board_pid"); board_pid=""
    [ "$rc" -eq 0 ] || fail "under nohup, SIGTERM: exit code $rc, expected 0"
    log "under nohup: SIGHUP ignored, SIGTERM ended the board with exit code 0"
    ;;
close-while-stalled)
    # The server stops answering in the middle of a refresh; closing the board still ends it at once.
    start_x
    start_db
    start_board
    wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear"
    sleep 1
    stalled_server=$(cat "$db/pid")
    kill -STOP "$stalled_server"
    sleep 6 # the next refresh is now waiting for the server
    close_board 3 "the program hung on exit with the server stalled"
    kill -CONT "$stalled_server"
    stalled_server=""
    log "closed during a stalled refresh: ended at once, exit code 0"
    ;;
wall)
    # A 1080p wall screen: the board fills it, its slots painted, a balloon on hover, and
    # the screen saver (3 s here) held off while it runs and back once it has ended.
    start_x 1920x1080
    start_db
    start_bus
    xset s 3 0
    DBUS_SESSION_BUS_ADDRESS="$bus_address" start_board --wall
    wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear"
    board=$(windows "Varvel Sistemas" | head -n 1)
    geometry=$(xdotool getwindowgeometry "$board" | tr -s ' \n' ' ')
    case "$geometry" in
    *"Position: 0,0 "*"Geometry: 1920x1080"*) ;;
    *) fail "the board does not fill the screen: $geometry" ;;
    esac
    # The first refresh, and twice the saver's time-out with no input at all.
    for _ in $(seq 1 14); do
        sleep 0.5
        [ "$(saver)" != on ] || fail "the screen saver came on while the board ran"
    done
    no_window "$title" || fail "an error box is open: $(cat "$work/board.log")"
    corner_slots_painted
    log "slots painted at full-screen size: $corners"
    # A balloon under the pointer, whose window opens below and to the left of it.
    xdotool windowfocus --sync "$board"
    xdotool mousemove 1852 160
    sleep 0.3
    xdotool mousemove 1854 162
    balloon() { [ "$(colour_at 1300 0 620 600 '#ffffdc' | cut -d' ' -f2)" -ge 5000 ]; }
    wait_for 5 balloon || fail "no balloon on hover"
    log "a balloon on hover"
    close_board
    wait_for 8 saver_on || fail "the screen saver did not come back after the board ended"
    log "the screen saver stayed off while the board ran, and came back after it; exit code 0"
    # The desktop's own screen saver service was asked to hold off once, and let go at the end.
    screensaver_held_and_let_go
    log "the session's screen saver service was held off while the board ran, and let go after it"
    ;;
wall-saver)
    # A wall board after a power cut: the screen saver (3 s here) is already on when the board
    # starts, the first time before its server is there. The screen is woken at once, and
    # stays on while the start-up box is up for twice the saver's time-out, and then while
    # the board runs.
    start_x 1920x1080
    mkdir -p "$db"
    printf '[client]\nport=1\n' > "$db/my.cnf"
    xset s 3 0
    xset s activate
    saver_on || fail "the screen saver could not be turned on: $(saver)"
    start_board --wall
    wait_for 5 not saver_on || fail "the screen saver stayed on after the board started"
    wait_for 20 has_window "$title" || fail "no start-up box appeared: $(cat "$work/board.log")"
    for _ in $(seq 1 14); do
        sleep 0.5
        [ "$(saver)" != on ] || fail "the screen saver came on while the start-up box was up"
    done
    running "$board_pid" || fail "the program ended with its start-up box"
    dismissed_ends_with_1 "$title"
    log "the screen saver on at start was ended, and stayed off with the start-up box up for 7 s"
    rm "$db/my.cnf"
    start_db
    xset s activate
    saver_on || fail "the screen saver could not be turned on again: $(saver)"
    start_board --wall
    wait_for 5 not saver_on || fail "the screen saver stayed on after the board started"
    wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear"
    for _ in $(seq 1 14); do
        sleep 0.5
        [ "$(saver)" != on ] || fail "the screen saver came on while the board ran"
    done
    close_board
    log "the screen saver on at start was ended, and stayed off while the board ran"
    ;;
wall-pointer)
    # Nobody works the wall screen's mouse: the pointer goes once it has rested 3 s, and with
    # it the hover look of the slot it rests on, so that no slot stays highlighted; a move
    # brings both back.
    start_x 1920x1080
    start_db
    start_board --wall
    wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear"
    wait_for 20 first_car >/dev/null || fail "the first slot is not painted: $(cat "$work/board.log")"
    read -r cx cy cw ch < <(first_car)
    # The slot around its car; the hover look's yellows are there only while it is hot.
    slot="$((cx - cw / 2)) $((cy - ch / 4)) $((cw * 2)) $((ch * 2))"
    # shellcheck disable=SC2086  # X Y W H
    hot() { import -window root "$work/screen.png"; [ "$(ink_box "$work/screen.png" $slot '#ffe080')" != none ]; }
    balloon_up() { [ "$(colour_at 1000 0 920 600 '#ffffdc' | cut -d' ' -f2)" -ge 2000 ]; }
    cursor() { python3 "$here/../support/tools/x-cursor.py"; }
    cursor_hidden() { [ "$(cursor)" = hidden ]; }
    xdotool windowfocus --sync "$(windows "Varvel Sistemas" | head -n 1)"
    xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2))
    sleep 0.3
    xdotool mousemove_relative 2 2
    wait_for 2 hot || fail "the slot under the pointer is not highlighted"
    [ "$(cursor)" = shown ] || fail "the pointer is not shown while it moves: $(cursor)"
    wait_for 3 balloon_up || fail "no balloon over the slot"
    log "a slot highlighted, its balloon up and the pointer shown while it moves"
    wait_for 6 cursor_hidden || fail "the pointer is still shown after resting: $(cursor)"
    sleep 0.5
    ! hot || fail "the slot is still highlighted with the pointer hidden"
    ! balloon_up || fail "the balloon is still up with the pointer hidden"
    sleep 2
    cursor_hidden || fail "the pointer came back without a move: $(cursor)"
    ! hot || fail "a slot is highlighted again with the pointer hidden"
    log "after resting: the pointer hidden, no slot highlighted, no balloon"
    xdotool mousemove_relative 3 0
    wait_for 2 not cursor_hidden || fail "the pointer did not come back on a move"
    wait_for 2 hot || fail "the slot under the pointer is not highlighted after the move"
    log "a move: the pointer shown and its slot highlighted again"
    close_board
    ;;
wall-error-box)
    # The refresh's error box on a wall screen, under a Brazilian locale: its capitals at
    # least as high as the plates', and its text begins with the board's own kind of error.
    start_x 1920x1080
    start_db
    LANG=pt_BR.UTF-8 start_board --wall
    wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear"
    wait_for 20 first_car >/dev/null || fail "the first slot is not painted: $(cat "$work/board.log")"
    xdotool mousemove 0 0
    sleep 0.5
    import -window root "$work/screen.png"
    read -r cx cy cw ch < <(first_car)
    # The first run of ink rows in a rectangle of the screenshot: TOP HEIGHT.
    rows() { python3 "$here/../support/tools/ink-rows.py" "$work/screen.png" "$@" | sed -n 1p; }
    # The plate under the car ("BRA2E19"), and the stem of its "B": a capital's height.
    read -r px _ _ _ < <(ink_box "$work/screen.png" $((cx - cw / 4)) $((cy + ch)) $((cw * 3 / 2)) "$ch")
    read -r _ plate < <(rows "$px" $((cy + ch)) 2 "$ch")
    [ -n "$plate" ] || fail "no plate under the first car"
    "$scripts/db-server.sh" kill "$db"
    wait_for 12 has_window "$title" || fail "no error box after the server stopped"
    sleep 1
    box=$(windows "$title" | head -n 1)
    read -r bw bh bx by < <(xwininfo -id "$box" |
        awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
             END {print w, h, x, y}')
    import -window root "$work/screen.png"
    # The first line of its text, whose left edge is the stem of its first capital, the "E"
    # of "Erro".
    read -r ly lh < <(rows "$bx" "$by" "$bw" "$bh")
    [ -n "$lh" ] || fail "no text in the error box"
    read -r tx _ _ _ < <(ink_box "$work/screen.png" "$bx" "$ly" "$bw" "$lh")
    read -r _ capital < <(rows "$tx" "$ly" 2 "$lh")
    [ -n "$capital" ] || fail "no text in the error box"
    [ "$capital" -ge "$plate" ] ||
        fail "the error box's capitals are $capital pixels high, the plates' $plate"
    log "the error box's capitals are $capital pixels high, the plates' $plate"
    stamped=$(stamped_lines)
    case "$stamped" in
    *" Erro de conexão: "* | *" Erro de consulta: "*) ;;
    *) fail "the error box's text does not begin with its kind of error: $stamped" ;;
    esac
    log "its text: $(printf '%s\n' "$stamped" | tail -n 1 | cut -d' ' -f2-)"
    close_board
    ;;
wall-modes)
    # A TV that renegotiates its mode after standby, again and again, with no window manager:
    # each time, the board fills the screen anew within a second, painted to its edges.
    start_x 3840x2160
    xrandr --newmode 1920x1080 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
    xrandr --newmode 1366x768 85.25 1366 1440 1576 1784 768 771 781 798 -hsync +vsync
    xrandr --addmode screen 1920x1080
    xrandr --addmode screen 1366x768
    xrandr --output screen --mode 1920x1080
    start_db
    start_board --wall
    wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear"
    filled_within_a_second 1920x1080+0+0 >/dev/null
    for mode in 1366x768 1920x1080 1366x768 3840x2160 1920x1080 1366x768 1920x1080; do
        xrandr --output screen --mode "$mode"
        took=$(filled_within_a_second "$mode+0+0")
        painted_within_a_second "$mode+0+0"
        log "the screen went to $mode: the board filled it after $took ms"
    done
    no_window "$title" || fail "an error box is open: $(cat "$work/board.log")"
    close_board
    ;;
wall-screens)
    # Two screens side by side, then each taken away in turn: the board fills the screen it
    # is on, and goes with its window to another one when its own is gone.
    start_x 3840x1080
    xrandr --setmonitor left 1920/508x1080/286+0+0 none
    xrandr --setmonitor right 1920/508x1080/286+1920+0 none
    start_db
    start_board --wall
    wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear"
    took=$(filled_within_a_second "a monitor")
    log "on two screens the board fills one: $(board_geometry)"
    on=$(board_geometry)
    [ "$on" = 1920x1080+0+0 ] && gone=left || gone=right
    xrandr --delmonitor "$gone"
    took=$(filled_within_a_second "a monitor")
    [ "$(board_geometry)" != "$on" ] || fail "the board stayed where the screen $gone was"
    painted_within_a_second "$(board_geometry)"
    log "the screen $gone taken away: the board went to $(board_geometry) after $took ms"
    on=$(board_geometry)
    xrandr --setmonitor "$gone" "1920/508x1080/286+$([ "$gone" = left ] && echo 0 || echo 1920)+0" none
    sleep 0.5
    took=$(filled_within_a_second "$on")
    log "a screen added: the board stayed on $on"
    [ "$gone" = left ] && other=right || other=left
    xrandr --delmonitor "$other"
    took=$(filled_within_a_second "a monitor")
    painted_within_a_second "$(board_geometry)"
    log "the screen $other taken away: the board went to $(board_geometry) after $took ms"
    no_window "$title" || fail "an error box is open: $(cat "$work/board.log")"
    close_board
    ;;
wall-legible)
    # Read from across a workshop: at each screen size, a plate's ink and the counts' digits
    # at least as high as is read from 5 m and 8 m on a 55-inch screen, the car filling its
    # share of the slot, and the longer captions drawn whole inside their slots. Where each
    # thing stands is the wall layout's (tst_boardlayout holds it):
    # SIZE  SLOT-1  SLOT-4  SLOT-5  COUNT-AREA  LEAST-PLATE  LEAST-COUNT
    start_db
    "$scripts/db-sql.sh" "$db" tolmara -e "
        INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, tipopedido, placa, marca, modelo,
                            vlliquido)
        VALUES (4004, 4, 1, 1, 'A', 'S', 'I', 'HMA-9991', 'Ford', 'Ka', 10), (4005, 5, 2, 1, 'R', 'S', 'I', NULL, 'Fiat', 'Uno', 20)"
    while read -r size slot1 slot4 slot5 counts least_plate least_count; do
        start_x "$size"
        xdotool mousemove 0 0
        start_board --wall
        read -r x y w h <<<"${slot1//,/ }"
        painted() { [ "$(colour_at "$x" "$y" "$w" "$h" | cut -d' ' -f1)" = "#800080" ]; }
        wait_for 20 painted || fail "$size: the first slot is not painted: $(colour_at "$x" "$y" "$w" "$h")"
        shot="$work/screen.png"
        ink() { python3 "$here/../support/tools/ink-box.py" "$shot" "$@"; }
        # The caption under the car: the slot's lowest third holds nothing else.
        read -r _ _ plate_w plate_h < <(ink "$x" $((y + h * 2 / 3)) "$w" $((h - h * 2 / 3)))
        read -r _ _ _ car_h < <(ink "$x" "$y" "$w" "$h" "#800080")
        read -r -a count_box <<<"${counts//,/ }"
        read -r _ _ _ count_h < <(ink "${count_box[@]}")
        [ "${plate_h:-0}" -ge "$least_plate" ] || fail "$size: a plate is $plate_h pixels high, not $least_plate"
        [ "${plate_w:-0}" -lt "$w" ] || fail "$size: a plate is $plate_w pixels wide in a $w-pixel slot"
        [ "${count_h:-0}" -ge "$least_count" ] || fail "$size: a count is $count_h pixels high, not $least_count"
        [ $((car_h * 100 / h)) -ge 45 ] || fail "$size: the car is $car_h pixels high in a $h-pixel slot"
        for slot in "$slot4" "$slot5"; do
            read -r sx sy sw sh <<<"${slot//,/ }"
            read -r cx _ cw _ < <(ink "$sx" $((sy + sh * 2 / 3)) "$sw" $((sh - sh * 2 / 3)))
            if [ -z "$cw" ] || [ "$cx" -le "$sx" ] || [ $((cx + cw)) -ge $((sx + sw)) ]; then
                fail "$size: the caption of the slot at $slot is cut: its ink from $cx, $cw wide"
            fi
        done
        log "$size: plate $plate_w x $plate_h, count $count_h high, car $car_h of $h; long captions whole"
        close_board
        stop_x
    done <<'SIZES'
1366x768 1273,77,91,84 1001,77,91,84 910,77,91,84 50,31,65,40 14 22
1920x1080 1790,109,128,119 1407,109,128,119 1279,109,128,119 71,45,90,56 20 32
3840x2160 3582,215,256,241 2815,215,256,241 2559,215,256,241 141,90,180,111 40 64
SIZES
    ;;
overdue)
    # --overdue, as designed and on a wall screen at 1920 x 1080 and 3840 x 2160: the late cars
    # (open or awaiting approval, promised for a day before today) carry the red clock badge
    # on their upper right corner, at least as high as a plate is read from 5 m on a 55-inch
    # screen, and their caption framed in red; the others carry neither; the legend shows the
    # badge and the count. Slots 1 to 7 are columns 15 to 9 of the first row.
    start_db
    # The dates are laid from the server's day, the board's own on this machine: not in the
    # last two minutes of one, which the three boards below take at most.
    while [ "$(date +%H%M%S)" -ge 235800 ]; do sleep 1; done
    "$scripts/db-sql.sh" "$db" tolmara -e "
        SET SESSION sql_mode = '';
        UPDATE pedido SET dtprevisao = CURDATE() - INTERVAL 1 DAY, dtpedido = CURDATE() - INTERVAL 9 DAY;
        INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, tipopedido, placa, marca, modelo,
                            vlliquido, dtprevisao)
        VALUES (4004, 4, 1, 1, 'A', 'S', 'I', 'TOD4Y00', 'Ford', 'Ka', 10, CURDATE()),
               (4005, 5, 1, 1, 'A', 'S', 'I', 'TMR5W00', 'Ford', 'Ka', 10, CURDATE() + INTERVAL 1 DAY),
               (4006, 6, 1, 1, 'A', 'S', 'I', 'NUL6L00', 'Ford', 'Ka', 10, NULL),
               (4007, 7, 1, 1, 'A', 'S', 'I', 'ZER7O00', 'Ford', 'Ka', 10, '0000-00-00')"
    red="#D00000"
    # MODE SCREEN LEAST-BADGE LEAST-COUNT LEGEND-AREA
    while read -r mode size least_badge least_count legend; do
        start_x "$size"
        xdotool mousemove 0 0
        IFS=x read -r screen_w screen_h <<<"$size"
        if [ "$mode" = wall ]; then
            start_board --wall --overdue
            panel_w=$screen_w panel_x=0
        else
            start_board --overdue
            wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear: $(cat "$work/board.log")"
            # No window manager to maximize it: the design's size, at the screen's corner.
            xdotool windowmove --sync "$(windows "Varvel Sistemas" | head -n 1)" 0 0 \
                windowsize --sync "$(windows "Varvel Sistemas" | head -n 1)" 1370 560
            panel_w=962 panel_x=408
        fi
        # Column C's slot in row 1, as the layout spreads 960 design pixels over Panel1's
        # width inside its and the row panel's borders: X W, a few pixels in from its edges.
        column() {
            awk -v c="$1" -v px="$panel_x" -v pw="$panel_w" 'BEGIN {
                a = (pw - 4) / 960; l = px + 2 + int((c - 1) * 64 * a + 0.5); r = px + 2 + int(c * 64 * a + 0.5)
                print l + 2, r - l - 4 }'
        }
        shot="$work/screen.png"
        ink() { python3 "$here/../support/tools/ink-box.py" "$shot" "$@"; }
        row1=$((screen_h / 3)) # the first row's height and more, the second row's cars all free
        read -r x1 w1 < <(column 15)
        first_painted() { import -window root "$shot"; [ "$(ink "$x1" 0 "$w1" "$row1" "#800080")" != none ]; }
        wait_for 20 first_painted || fail "$mode $size: the first slot is not painted"
        # The shot after the refresh that painted it, whole.
        sleep 1
        import -window root "$shot"
        [ -z "${SARTELO_SHOTS_DIR:-}" ] || cp "$shot" "$SARTELO_SHOTS_DIR/overdue-$mode-$size.png"
        # Each of slots 1 to 7: its car's colour, whether it is late.
        for slot in "1 15 #800080 late" "2 14 #000080 late" "3 13 #008000 -" "4 12 #800080 -" \
            "5 11 #800080 -" "6 10 #800080 -" "7 9 #800080 -"; do
            read -r number c colour late <<<"$slot"
            read -r x w < <(column "$c")
            read -r _ car_y _ car_h < <(ink "$x" 0 "$w" "$row1" "$colour")
            [ -n "$car_h" ] || fail "$mode $size: slot $number shows no car"
            # The badge above the car's middle, the frame under the car (the plate's place).
            read -r _ _ badge_w badge_h < <(ink "$x" $((car_y - car_h / 4)) "$w" $((car_h * 3 / 4)) "$red")
            read -r frame_x frame_y frame_w frame_h < <(ink "$x" $((car_y + car_h)) "$w" $((car_h * 3 / 4)) "$red")
            if [ "$late" = late ]; then
                [ "${badge_h:-0}" -ge "$least_badge" ] ||
                    fail "$mode $size: slot $number's badge is ${badge_h:-no} pixels high, not $least_badge"
                # The frame round the plate's ink, clear of it.
                [ -n "${frame_h:-}" ] || fail "$mode $size: slot $number's caption is not framed in red"
                read -r plate_x plate_y plate_w plate_h < <(ink "$frame_x" "$frame_y" "$frame_w" "$frame_h")
                if ! { [ -n "${plate_h:-}" ] && [ "$frame_x" -lt "$plate_x" ] && [ "$frame_y" -lt "$plate_y" ] &&
                    [ $((frame_x + frame_w)) -gt $((plate_x + plate_w)) ] &&
                    [ $((frame_y + frame_h)) -gt $((plate_y + plate_h)) ]; }; then
                    fail "$mode $size: slot $number's plate ($plate_x $plate_y $plate_w $plate_h) is not framed" \
                        "in red (${frame_x:-} ${frame_y:-} ${frame_w:-} ${frame_h:-})"
                fi
                log "$mode $size: slot $number late: badge $badge_w x $badge_h, frame $frame_w x $frame_h"
            else
                if [ -n "${badge_h:-}" ] || [ -n "${frame_h:-}" ]; then
                    fail "$mode $size: slot $number is marked late"
                fi
            fi
        done
        # The legend: the badge, and the count after it, dark and as high as the others'.
        read -r lx ly lw lh <<<"${legend//,/ }"
        read -r bx by bw bh < <(ink "$lx" "$ly" "$lw" "$lh" "$red")
        if [ -z "${bh:-}" ] || [ "$bh" -lt "$least_badge" ]; then
            fail "$mode $size: no badge in the legend ($bx $by $bw $bh)"
        fi
        read -r _ _ count_w count_h < <(ink $((bx + bw)) "$by" $((bh * 2)) "$bh")
        [ "${count_h:-0}" -ge "$least_count" ] || fail "$mode $size: the late count is ${count_h:-no} pixels high"
        log "$mode $size: legend badge $bw x $bh, count $count_w x $count_h"
        close_board
        stop_x
    done <<'MODES'
design 1370x560 14 8 0,140,270,50
wall 1920x1080 21 32 0,0,1440,100
wall 3840x2160 43 64 0,0,2880,200
MODES
    ;;
overdue-midnight)
    # Midnight between two refreshes of the real board, which runs on a clock of its own
    # (faketime) started 12 seconds before a midnight: the orders promised for that day are
    # not late on the refresh before it, and are on the first one after it, with no change
    # in the database. Open, awaiting approval, awaiting collection on slots 1 to 3.
    command -v faketime >/dev/null || fail "faketime is not installed (scripts/install-deps.sh)"
    start_x 1370x560
    start_db
    "$scripts/db-sql.sh" "$db" tolmara -e "UPDATE pedido SET dtprevisao = '2031-05-20'"
    xdotool mousemove 0 0
    # faketime preloads its library ahead of the sanitizer build's runtime, which then has to
    # be told that it need not come first.
    MARIADB_HOME="$db" FAKETIME_DONT_FAKE_MONOTONIC=1 \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        faketime -f "@2031-05-20 23:59:48" "$program" --overdue >"$work/board.log" 2>&1 &
    board_pid=$!
    wait_for 20 has_window "Varvel Sistemas" || fail "the board did not appear: $(cat "$work/board.log")"
    board=$(windows "Varvel Sistemas" | head -n 1)
    xdotool windowmove --sync "$board" 0 0 windowsize --sync "$board" 1370 560
    shot="$work/screen.png"
    red="#D00000"
    # Slot N's red in column 15 - N + 1 of row 1 (as designed: 64 pixels from x 410).
    badge() { python3 "$here/../support/tools/ink-box.py" "$shot" $((410 + (15 - $1) * 64 + 2)) 0 60 66 "$red"; }
    painted() { import -window root "$shot"; [ "$(colour_at 1308 2 60 48 | cut -d' ' -f1)" = "#800080" ]; }
    # The first refresh, 5 s after the start: 23:59:53 on the board's clock.
    wait_for 20 painted || fail "the first slot is not painted"
    import -window root "$shot"
    for n in 1 2 3; do [ "$(badge $n)" = none ] || fail "slot $n is late before midnight"; done
    log "before midnight: no late mark"
    late() { import -window root "$shot"; [ "$(badge 1)" != none ] && [ "$(badge 2)" != none ]; }
    wait_for 15 late || fail "slots 1 and 2 are not late after midnight"
    [ "$(badge 3)" = none ] || fail "awaiting collection is late after midnight"
    log "after midnight: slots 1 and 2 late, slot 3 not"
    close_board
    ;;
wall-freed-slot)
    # A car leaves: on a wall screen the slot it stood on says its own number again, as it
    # did before any car stood there, and not the plate of the car that left. The sample
    # yard's three orders stand on the first three slots; the fourth, at 1407,109 (128 x 119),
    # is compared with itself: never used, taken by a car, and freed again.
    start_x 1920x1080
    start_db
    xdotool mousemove 0 0
    start_board --wall
    slot4="1407 109 128 119"
    # shellcheck disable=SC2086  # X Y W H
    slot4_colour() { colour_at $slot4 | cut -d' ' -f1; }
    first_painted() { [ "$(colour_at 1790 109 128 119 | cut -d' ' -f1)" = "#800080" ]; }
    wait_for 20 first_painted || fail "the first slot is not painted: $(colour_at 1790 109 128 119)"
    import -window root "$work/never-used.png"
    # shellcheck disable=SC2086
    read -r _ _ number_w _ < <(python3 "$here/../support/tools/ink-box.py" "$work/never-used.png" $slot4)
    "$scripts/db-sql.sh" "$db" tolmara -e "
        INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, tipopedido, placa, marca, modelo,
                            vlliquido)
        VALUES (4004, 4, 1, 1, 'A', 'S', 'I', 'KKL6E83', 'Ford', 'Ka', 10)"
    taken() { [ "$(slot4_colour)" = "#800080" ]; }
    wait_for 12 taken || fail "the fourth slot did not take the new car: $(slot4_colour)"
    import -window root "$work/taken.png"
    "$scripts/db-sql.sh" "$db" tolmara -e "UPDATE pedido SET dtfatura = NOW() WHERE numped = 4004"
    freed() { [ "$(slot4_colour)" = "#808080" ]; }
    wait_for 12 freed || fail "the fourth slot was not freed when its car left: $(slot4_colour)"
    import -window root "$work/freed.png"
    # shellcheck disable=SC2086
    taken_diff=$(python3 "$here/../support/tools/crop-diff.py" "$work/never-used.png" "$work/taken.png" $slot4)
    [ "$taken_diff" -gt 0 ] || fail "the fourth slot looked the same with a car on it"
    # shellcheck disable=SC2086
    freed_diff=$(python3 "$here/../support/tools/crop-diff.py" "$work/never-used.png" "$work/freed.png" $slot4)
    # shellcheck disable=SC2086
    read -r _ _ freed_w _ < <(python3 "$here/../support/tools/ink-box.py" "$work/freed.png" $slot4)
    [ "$freed_diff" -eq 0 ] ||
        fail "the freed slot differs from its never-used self in $freed_diff pixels (caption ink $freed_w wide, its number's $number_w)"
    log "the freed slot is pixel for pixel as before any car stood on it (its number's ink $number_w wide)"
    no_window "$title" || fail "an error box is open: $(cat "$work/board.log")"
    close_board
    ;;
wall-mark)
    # The live-or-stale mark at 1920 x 1080: live in the window's text colour, red while the
    # server is gone and its error box is open, live again once it is back.
    start_x 1920x1080
    start_db
    xdotool mousemove 0 0
    start_board --wall
    mark="1334 6 471 35"
    shot="$work/screen.png"
    # shellcheck disable=SC2086  # X Y W H
    red_pixels() { colour_at $mark "#ff0000" | cut -d' ' -f2; }
    # shellcheck disable=SC2086
    dark_ink() { import -window root "$shot" && python3 "$here/../support/tools/ink-box.py" "$shot" $mark; }
    live() { [ "$(red_pixels)" -eq 0 ] && [ "$(dark_ink)" != none ]; }
    stale() { [ "$(red_pixels)" -ge 500 ] && has_window "$title"; }
    wait_for 20 live || fail "the mark did not say the board is live: $(dark_ink), $(red_pixels) red pixels"
    read -r _ _ _ mark_h < <(dark_ink)
    [ "$mark_h" -ge 20 ] || fail "the mark is $mark_h pixels high, smaller than a plate"
    log "live: the mark in the text colour, $mark_h pixels high"
    "$scripts/db-server.sh" kill "$db"
    wait_for 12 stale || fail "the mark did not turn red with the server gone: $(red_pixels) red pixels"
    log "stale: the mark in red ($(red_pixels) pixels) with the error box open"
    "$scripts/db-server.sh" restart "$db"
    wait_for 15 live || fail "the mark did not say live again once the server was back"
    no_window "$title" || fail "the error box stayed open"
    log "live again once the server was back"
    close_board
    ;;
no-bus)
    # A bare X session: no session bus named, the program started with nothing but what it
    # needs (env -i). It must not have the bus library autolaunch a bus (dbus-launch, and its
    # dbus-daemon), which would outlive it. Everything it starts inherits its environment,
    # and so the mark.
    command -v dbus-launch >/dev/null || fail "dbus-launch is not installed (scripts/install-deps.sh): the check would prove nothing"
    start_x
    mkdir -p "$db"
    printf '[client]\nport=1\n' > "$db/my.cnf"
    mark="SARTELO_BUS_CHECK=$work"
    env -i PATH="$PATH" HOME="$work" DISPLAY="$DISPLAY" LANG=C.UTF-8 MARIADB_HOME="$db" "$mark" \
        SARTELO_SUITE_ID="${SARTELO_SUITE_ID:-}" "$program" >"$work/board.log" 2>&1 &
    board_pid=$!
    wait_for 20 has_window "$title" || fail "no error box appeared: $(cat "$work/board.log")"
    dismissed_ends_with_1 "$title"
    buses=()
    for dir in /proc/[0-9]*; do
        case "$(cat "$dir/comm" 2>/dev/null)" in
        dbus-launch | dbus-daemon) ;;
        *) continue ;;
        esac
        if tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "$mark"; then
            buses+=("${dir#/proc/} $(tr '\0' ' ' <"$dir/cmdline" 2>/dev/null)")
            kill -TERM "${dir#/proc/}" 2>/dev/null || true
        fi
    done
    [ ${#buses[@]} -eq 0 ] || fail "the program had a bus started (now stopped): ${buses[*]}"
    log "no session bus named: none started, exit code 1"
    ;;
wall-unknown-option)
    # A mistyped option: a message and the usage, exit code 2, and no board at all.
    start_x
    start_board --wal
    wait_for 10 ended "$board_pid" || fail "the program did not end"
    rc=$(exit_code_of "$board_pid"); board_pid=""
    [ "$rc" -eq 2 ] || fail "exit code $rc, expected 2"
    grep -q "unknown option '--wal'" "$work/board.log" || fail "no message: $(cat "$work/board.log")"
    grep -q "^Usage: Sartelo \[--wall\]" "$work/board.log" || fail "no usage: $(cat "$work/board.log")"
    no_window "Varvel Sistemas" || fail "a board was shown"
    log "unknown option: message, usage, exit code 2"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
echo "PASS: $scenario"
