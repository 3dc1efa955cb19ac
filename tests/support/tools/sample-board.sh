# shellcheck shell=bash disable=SC2154,SC2034  # $scripts, $db, $work and $program come from the caller, $board_pid and $corners go to it
# The real board on the sample yard, for the end-to-end checks (sourced): a private database
# server in "$db" with the sample yard, and the board started on it in the background.
# The caller sets: scripts (the repository's scripts/), db, work, program; board_pid is set.

here_sample=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fixtures=$(cd "$here_sample/../../fixtures" && pwd)

start_db() { # start_db: its secret named after the check that runs it (e2e, wayland)
    "$scripts/db-server.sh" start "$db" "$(basename "$0" .sh)-$RANDOM-secret" >/dev/null
    "$scripts/db-sql.sh" "$db" -e "CREATE DATABASE tolmara CHARACTER SET utf8mb4"
    "$scripts/db-sql.sh" "$db" tolmara <"$fixtures/schema.sql"
    "$scripts/db-sql.sh" "$db" tolmara <"$fixtures/sample-yard.sql"
}

start_board() { # start_board [ARGUMENT...]
    MARIADB_HOME="$db" "$program" "$@" >"$work/board.log" 2>&1 &
    board_pid=$!
}

# The sample yard's first three orders and a free slot stand in the top right-hand corner of
# a full-screen board at 1920 x 1080, under the band, right to left: fails unless they show
# open, awaiting approval, awaiting collection and free, read with the caller's
# colour_at X Y WIDTH HEIGHT; sets $corners to the four colours.
corner_slots_painted() {
    local open approval collection free
    read -r open _ < <(colour_at 1815 125 70 60)
    read -r approval _ < <(colour_at 1688 125 70 60)
    read -r collection _ < <(colour_at 1560 125 70 60)
    read -r free _ < <(colour_at 1432 125 70 60)
    [ "$open/$approval/$collection/$free" = "#800080/#000080/#008000/#808080" ] ||
        fail "the corner slots show $open/$approval/$collection/$free"
    corners="$open $approval $collection $free"
}
