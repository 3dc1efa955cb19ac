#!/usr/bin/env bash
# The running program as it stands on a wall: the real Sartelo on a yard of 120 orders
# that does not change, under Xvfb, next to an empty Qt window (bench/emptywindow)
# measured the same way in the same run, each on an X server of its own. For memory, a
# third program is measured with them: the empty window with two lines of text in the
# board's fonts and a connection to the server held open (bench/textwindow), what any
# window that shows the yard must load; the board's lead over it is the board's own.
#
#   bench/running-board.sh [BUILD_DIR]        (default build/)
#
#   1. start-up: from the process's start to the first frame on the screen (first-frame.py),
#      STARTUP_RUNS times each (default 7), board and empty window in turn;
#   2. both programs (and the text window), each given the whole 1920x1080 screen, for MEASURE_SECONDS (default
#      60) after WARM_SECONDS (default 12): CPU time (utime + stime from /proc/PID/stat,
#      and on-CPU nanoseconds from each thread's schedstat) and memory (PSS, RSS and private
#      bytes summed over the process tree, from /proc/PID/smaps_rollup; and the PSS and RSS of each
#      program's largest mappings, from /proc/PID/smaps);
#   3. paints per refresh of the unchanged yard on the X server (bench_paints with
#      QT_QPA_PLATFORM=xcb).
# Needs Xvfb and xdotool (scripts/install-deps.sh) and a build with the benchmarks.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
board=$build/app/Sartelo
empty=$build/bench/emptywindow
text=$build/bench/textwindow
paints=$build/bench/bench_paints
startup_runs=${STARTUP_RUNS:-7}
measure=${MEASURE_SECONDS:-60}
warm=${WARM_SECONDS:-12}
for program in "$board" "$empty" "$text" "$paints"; do
    [ -x "$program" ] || { echo "running-board: $program is missing: build first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-running.XXXXXX")
db=$work/db
pids=()
xservers=()
scenario=running-board
# shellcheck source=SCRIPTDIR/../tests/support/tools/x-session.sh
. "$root/tests/support/tools/x-session.sh"
cleanup() {
    stop_process "${pids[@]}" "${xservers[@]}"
    "$root/scripts/db-server.sh" stop "$db" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# x_screen VARIABLE: a 1920x1080 X server of its own; VARIABLE gets its display.
x_screen() {
    x_server_start 1920x1080 || fail "no X display could be had"
    xservers+=("$x_server_pid")
    printf -v "$1" '%s' "$x_display"
}

# The sample yard, topped up to 120 open orders; nothing changes it afterwards.
"$root/scripts/db-server.sh" start "$db" "run-$RANDOM-$RANDOM" >/dev/null
"$root/scripts/demo/load-sample-yard.sh" "$db" >/dev/null
yard="p.status IS NOT NULL AND p.dtfatura IS NULL AND p.tipoos = 'S' AND p.tipopedido = 'I'"
shown=$("$root/scripts/db-sql.sh" "$db" tolmara -N -e \
    "SELECT COUNT(*) FROM pedido p JOIN cadcliente c ON c.codcli = p.codcli WHERE $yard")
"$root/scripts/db-sql.sh" "$db" tolmara -e "
    INSERT INTO pedido (numped, sequencia, codcli, codmoeda, dtpedido, status, tipoos, tipopedido, osgarantia,
                        marca, modelo, placa, vlliquido)
    SELECT 90000 + seq, 90000 + seq, (SELECT MIN(codcli) FROM cadcliente), 1, CURDATE(),
           ELT(1 + seq % 3, 'A', 'O', 'R'), 'S', 'I', 'N', 'Fiat', 'Strada Freedom 1.3',
           CONCAT('RUN', LPAD(seq, 4, '0')), 100 + seq
    FROM seq_1_to_$((120 - shown))"
orders=$("$root/scripts/db-sql.sh" "$db" tolmara -N -e \
    "SELECT COUNT(*) FROM pedido p JOIN cadcliente c ON c.codcli = p.codcli WHERE $yard")
echo "running-board: a yard of $orders orders that does not change"
export MARIADB_HOME=$db

board_display=""
empty_display=""
text_display=""
x_screen board_display
x_screen empty_display
x_screen text_display

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# 1. Start-up, board and empty window in turn on the same X server.
: >"$work/startup.board"
: >"$work/startup.empty"
for _ in $(seq 1 "$startup_runs"); do
    DISPLAY=$board_display python3 "$here/first-frame.py" "$board" >>"$work/startup.board"
    DISPLAY=$board_display python3 "$here/first-frame.py" "$empty" >>"$work/startup.empty"
done
board_start=$(cut -d' ' -f1 "$work/startup.board" | median)
empty_start=$(cut -d' ' -f1 "$work/startup.empty" | median)
reading=$(cat "$work/startup.board" "$work/startup.empty" | cut -d' ' -f2 | sort -n | tail -n 1)
paste -d' ' <(cut -d' ' -f1 "$work/startup.board") <(cut -d' ' -f1 "$work/startup.empty") \
    | awk '{ print $1 / $2 }' | median >"$work/startup.ratio"

# 2. Both running, each on its own screen.
DISPLAY=$board_display "$board" >"$work/board.log" 2>&1 &
board_pid=$!
pids+=("$board_pid")
DISPLAY=$empty_display "$empty" >"$work/empty.log" 2>&1 &
empty_pid=$!
pids+=("$empty_pid")
DISPLAY=$text_display "$text" >"$work/text.log" 2>&1 &
text_pid=$!
pids+=("$text_pid")

# No window manager maximizes them: give each the whole screen by hand.
fill_screen() { # DISPLAY TITLE
    local window=""
    for _ in $(seq 1 100); do
        window=$(DISPLAY=$1 xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "running-board: no window \"$2\" on $1" >&2; exit 1; }
    DISPLAY=$1 xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" 1920 1080
}
fill_screen "$board_display" "Varvel Sistemas"
fill_screen "$empty_display" "Empty window"
fill_screen "$text_display" "Text window"

# The process and its descendants.
tree() {
    local pid=$1 child
    echo "$pid"
    for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do tree "$child"; done
}
# Clock ticks of CPU time (utime + stime) over the tree.
ticks() {
    local total=0 pid fields
    for pid in $(tree "$1"); do
        fields=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
        total=$((total + $(echo "$fields" | awk '{ print $12 + $13 }')))
    done
    echo "$total"
}
# Nanoseconds on the CPU over every thread of the tree.
oncpu() {
    local pid
    for pid in $(tree "$1"); do cat /proc/"$pid"/task/*/schedstat 2>/dev/null; done | awk '{ s += $1 } END { print s + 0 }'
}
# kB of FIELD (Pss, Rss, Private_*) from smaps_rollup over the tree.
memory() {
    local pid
    for pid in $(tree "$1"); do cat "/proc/$pid/smaps_rollup" 2>/dev/null; done \
        | awk -v field="$2" '$1 == field ":" { s += $2 } END { print s + 0 }'
}
private_kb() { echo $(($(memory "$1" Private_Clean) + $(memory "$1" Private_Dirty))); }

sleep "$warm"
kill -0 "$board_pid" || { echo "running-board: the board ended: $(cat "$work/board.log")" >&2; exit 1; }
board_ticks0=$(ticks "$board_pid"); empty_ticks0=$(ticks "$empty_pid")
board_ns0=$(oncpu "$board_pid"); empty_ns0=$(oncpu "$empty_pid")
started=$(date +%s.%N)
sleep "$measure"
board_ticks1=$(ticks "$board_pid"); empty_ticks1=$(ticks "$empty_pid")
board_ns1=$(oncpu "$board_pid"); empty_ns1=$(oncpu "$empty_pid")
ended=$(date +%s.%N)
kill -0 "$board_pid" || { echo "running-board: the board ended: $(cat "$work/board.log")" >&2; exit 1; }
board_pss=$(memory "$board_pid" Pss); empty_pss=$(memory "$empty_pid" Pss)
board_rss=$(memory "$board_pid" Rss); empty_rss=$(memory "$empty_pid" Rss)
board_private=$(private_kb "$board_pid"); empty_private=$(private_kb "$empty_pid")
kill -0 "$text_pid" || { echo "running-board: the text window ended: $(cat "$work/text.log")" >&2; exit 1; }
text_pss=$(memory "$text_pid" Pss); text_rss=$(memory "$text_pid" Rss); text_private=$(private_kb "$text_pid")
# Where the memory is: PSS or RSS (FIELD) by mapping, the largest first.
by_mapping() { # PID FIELD
    awk -v field="$2:" '/^[0-9a-f]+-[0-9a-f]+ / { name = $6; if (name == "") name = "[anonymous]" }
         $1 == field { size[name] += $2 }
         END { for (n in size) printf "%9d kB  %s\n", size[n], n }' "/proc/$1/smaps" | sort -rn | head -n 20
}
by_mapping "$board_pid" Pss >"$work/board.mappings"
by_mapping "$empty_pid" Pss >"$work/empty.mappings"
by_mapping "$board_pid" Rss >"$work/board.rss-mappings"
by_mapping "$empty_pid" Rss >"$work/empty.rss-mappings"
by_mapping "$text_pid" Rss >"$work/text.rss-mappings"
errors=$(DISPLAY=$board_display xdotool search --onlyvisible --name "^Sartelo\$" 2>/dev/null | grep -c . || true)
kill "$board_pid" "$empty_pid" "$text_pid" 2>/dev/null || true
wait "$board_pid" "$empty_pid" "$text_pid" 2>/dev/null || true
pids=()

hz=$(getconf CLK_TCK)
awk -v bt="$((board_ticks1 - board_ticks0))" -v et="$((empty_ticks1 - empty_ticks0))" \
    -v bn="$((board_ns1 - board_ns0))" -v en="$((empty_ns1 - empty_ns0))" -v hz="$hz" \
    -v from="$started" -v to="$ended" -v bp="$board_pss" -v ep="$empty_pss" -v br="$board_rss" -v er="$empty_rss" \
    -v bv="$board_private" -v ev="$empty_private" -v tp="$text_pss" -v tr="$text_rss" -v tv="$text_private" -v bs="$board_start" -v es="$empty_start" \
    -v sr="$(cat "$work/startup.ratio")" -v reading="$reading" -v runs="$startup_runs" -v errors="$errors" '
BEGIN {
    wall = to - from
    printf "Start-up to the first frame on the screen (Xvfb, medians of %d runs each, in turn)\n", runs
    printf "  %-22s %10.1f ms\n  %-22s %10.1f ms\n  %-22s %10.2f (median of the runs'\'' ratios)\n", \
        "board", bs, "empty window", es, "board / empty", sr
    printf "  (the screen is read every few ms; one reading took at most %.1f ms)\n\n", reading
    printf "Running, %.1f s measured, yard unchanged, each program alone on a 1920x1080 screen\n", wall
    printf "  %-14s %14s %14s %12s %12s %12s\n", "", "CPU per minute", "of one core", "PSS", "RSS", "private"
    printf "  %-14s %11.3f s %13.3f%% %9.1f MB %9.1f MB %9.1f MB\n", "board", bn / 1e9 * 60 / wall, \
        bn / 1e9 / wall * 100, bp / 1024, br / 1024, bv / 1024
    printf "  %-14s %11.3f s %13.3f%% %9.1f MB %9.1f MB %9.1f MB\n", "empty window", en / 1e9 * 60 / wall, \
        en / 1e9 / wall * 100, ep / 1024, er / 1024, ev / 1024
    printf "  %-14s %14s %14s %12.2f %12.2f %12.2f\n", "board / empty", "", "", bp / ep, br / er, bv / ev
    printf "  %-14s %14s %14s %9.1f MB %9.1f MB %9.1f MB\n", "text window", "", "", tp / 1024, tr / 1024, tv / 1024
    printf "  %-14s %14s %14s %12.2f %12.2f %12.2f\n", "board / text", "", "", bp / tp, br / tr, bv / tv
    printf "  CPU from utime + stime (1/%d s ticks): board %d ticks = %.3f%%, empty window %d ticks = %.3f%%\n", \
        hz, bt, bt / hz / wall * 100, et, et / hz / wall * 100
    printf "  error boxes open on the board at the end: %d\n\n", errors
}'

side_by_side() { # BOARD_FILE EMPTY_FILE
    paste -d'|' <(sed 's|/usr/lib/x86_64-linux-gnu/||; s|^|  |' "$1" | cut -c1-48 | awk '{ printf "%-48s\n", $0 }') \
        <(sed 's|/usr/lib/x86_64-linux-gnu/||; s|^| |' "$2")
}
echo "PSS by mapping, the largest (board | empty window)"
side_by_side "$work/board.mappings" "$work/empty.mappings"
echo
echo "RSS by mapping, the largest (board | empty window)"
side_by_side "$work/board.rss-mappings" "$work/empty.rss-mappings"
echo
echo "RSS by mapping, the largest (board | text window)"
side_by_side "$work/board.rss-mappings" "$work/text.rss-mappings"
echo

# 3. Paints of an unchanged yard on the X server itself (it loads a yard of its own).
echo "Paints on the X server (bench_paints, QT_QPA_PLATFORM=xcb)"
DISPLAY=$board_display QT_QPA_PLATFORM=xcb "$paints" --ticks=100 --seconds=20 2>/dev/null
