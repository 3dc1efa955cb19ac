#!/usr/bin/env bash
# Runs a benchmark against a private MariaDB server of its own: starts one in a fresh
# temporary folder (scripts/db-server.sh), runs the command with MARIADB_HOME pointing
# at it, and stops and removes the server afterwards, whatever happened.
#   bench/with-server.sh COMMAND [ARGUMENTS...]
# DB_SERVER_EXTRA_ARGS go to the server (for example --innodb-buffer-pool-size=512M).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: with-server.sh COMMAND [ARGUMENTS...]" >&2; exit 2; }

server=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-bench-db.XXXXXX")
# shellcheck disable=SC2317  # run by the trap
cleanup() { "$root/scripts/db-server.sh" stop "$server" >/dev/null 2>&1 || true; }
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

password="b$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
"$root/scripts/db-server.sh" start "$server" "$password" >/dev/null
status=0
MARIADB_HOME="$server" "$@" || status=$?
exit "$status"
