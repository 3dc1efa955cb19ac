# shellcheck shell=bash disable=SC2154,SC2034  # $scripts, $db, $work and $program come from the caller, $board_pid goes to it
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
