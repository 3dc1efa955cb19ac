#!/usr/bin/env bash
# Whether two builds of the board draw the same pixels: each is started on the same yard (the
# end-to-end checks' sample, its orders promised for yesterday), as designed on a 1370 x 560
# screen and in wall-screen mode at 1920 x 1080 and 3840 x 2160, and the screenshots are
# compared outside the clock and the live mark, whose time differs. Prints the differing
# pixels of each and fails where any differ. For a change that must leave the board as it
# was, against the build before it:
#   same-board.sh OLD-PROGRAM NEW-PROGRAM [ARGUMENT...]     arguments go to both boards
set -euo pipefail
old=$1 new=$2
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
scripts=$root/scripts
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-same-board.XXXXXX")
db="$work/db"
board_pid=""
xvfb_pid=""
scenario=same-board
# shellcheck source=tests/support/tools/x-session.sh
. "$here/x-session.sh"
cleanup() {
    stop_process "$board_pid"
    stop_x
    "$scripts/db-server.sh" stop "$db" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
"$scripts/db-server.sh" start "$db" "same-$RANDOM-secret" >/dev/null
"$scripts/db-sql.sh" "$db" -e "CREATE DATABASE tolmara CHARACTER SET utf8mb4"
"$scripts/db-sql.sh" "$db" tolmara <"$root/tests/fixtures/schema.sql"
"$scripts/db-sql.sh" "$db" tolmara <"$root/tests/fixtures/sample-yard.sql"
"$scripts/db-sql.sh" "$db" tolmara -e \
    "UPDATE pedido SET dtprevisao = CURDATE() - INTERVAL 1 DAY, dtpedido = CURDATE() - INTERVAL 9 DAY"

shoot() { # shoot PROGRAM NAME SIZE [ARGUMENT...]
    local program=$1 name=$2 size=$3 board
    shift 3
    start_x "$size"
    xdotool mousemove 0 0
    MARIADB_HOME="$db" DBUS_SESSION_BUS_ADDRESS=disabled: "$program" "$@" >"$work/$name.log" 2>&1 &
    board_pid=$!
    wait_for 20 has_window "Varvel Sistemas" || fail "$name: the board did not appear: $(cat "$work/$name.log")"
    board=$(windows "Varvel Sistemas" | head -n 1)
    case " $* " in
    *" --wall "*) ;;
    *) xdotool windowmove --sync "$board" 0 0 windowsize --sync "$board" 1370 560 ;;
    esac
    sleep 8 # the first refresh, 5 s after the start, painted
    import -window root "$work/$name.png"
    stop_process "$board_pid"
    board_pid=""
    stop_x
}
differing=0
compare() { # compare NAME X Y W H
    local n
    n=$(python3 "$here/crop-diff.py" "$work/old-$1.png" "$work/new-$1.png" "${@:2}")
    log "$1 at $2,$3 ${4}x$5: $n pixels differ"
    differing=$((differing + n))
}
shoot "$old" old-design 1370x560 "$@"
shoot "$new" new-design 1370x560 "$@"
compare design 0 0 272 560  # left of the clock
compare design 402 0 968 560 # right of it
for size in 1920x1080 3840x2160; do
    shoot "$old" "old-$size" "$size" --wall "$@"
    shoot "$new" "new-$size" "$size" --wall "$@"
    IFS=x read -r w h <<<"$size"
    # The band but its right quarter (the live mark's time, the clock), and the slots.
    band=$((h * 13 / 100))
    compare "$size" 0 0 $((w * 3 / 4)) "$band"
    compare "$size" 0 "$band" "$w" $((h - band))
done
[ "$differing" -eq 0 ] || fail "$differing pixels differ"
echo "PASS: the same board"
