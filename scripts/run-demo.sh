#!/usr/bin/env bash
# The board on a live demo yard, from a fresh clone:
#
# Starts a private MariaDB server (scripts/db-server.sh) in a fresh temporary
# directory, loads the sample yard into it, starts the yard simulator in the
# background and runs the board against the server. When the board exits, or
# this script is interrupted, it stops the board, the simulator and the server,
# and removes the directory.
#
#   run-demo.sh [--wall] [--overdue]
#
# Arguments go to the board: --wall shows it as on a wall screen, filling the screen;
# --overdue marks the late cars.
# The board finds the server only through the client library's option files
# (MARIADB_HOME=DIR, with DIR/my.cnf). SARTELO_BOARD=PROGRAM runs PROGRAM instead
# of build/app/Sartelo.
# SIM_SEED=N makes the simulator repeat the same changes (see simulate-yard.sh).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
board=${SARTELO_BOARD:-$root/build/app/Sartelo}

if [ -z "${SARTELO_BOARD:-}" ]; then
    "$root/scripts/install-deps.sh"
    # The board alone: the sample yard and its simulator are SQL, and need nothing built.
    BUILD_TARGETS=Sartelo "$root/scripts/build.sh"
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-demo.XXXXXX")
password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
simulator=
board_pid=

# shellcheck disable=SC2317  # run by the traps
cleanup() {
    trap - EXIT INT TERM HUP
    local pid
    for pid in $board_pid $simulator; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    "$root/scripts/db-server.sh" stop "$dir" || true
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

"$root/scripts/db-server.sh" start "$dir" "$password" >/dev/null
"$root/scripts/demo/load-sample-yard.sh" "$dir"

"$root/scripts/demo/simulate-yard.sh" "$dir" &
simulator=$!

# The board reads the server's port and password from DIR/my.cnf. It runs in the
# background so that a signal to this script reaches the cleanup at once.
# The sample yard is a Brazilian workshop's: amounts (and, with --overdue, the promised
# dates) as in Brazil, unless the caller's own settings say otherwise. Qt has the locale's
# rules itself, so the machine need not have it generated; given through env, the shell
# never tries to switch to it (and warn).
numeric=()
if [ -z "${LC_ALL:-}" ] && [ -z "${LC_NUMERIC:-}" ]; then
    numeric=(LC_NUMERIC=pt_BR.UTF-8)
fi
if [ -z "${LC_ALL:-}" ] && [ -z "${LC_TIME:-}" ]; then
    numeric+=(LC_TIME=pt_BR.UTF-8)
fi
env "${numeric[@]}" MARIADB_HOME="$dir" "$board" "$@" &
board_pid=$!
status=0
wait "$board_pid" || status=$?
board_pid=
exit "$status"
