#!/usr/bin/env bash
# Runs SQL (arguments, or standard input) as root on the private server in DIR,
# over its private socket.
#   db-sql.sh DIR [mariadb client options...]
set -euo pipefail
dir=$1; shift
exec mariadb --no-defaults --protocol=socket --socket="$dir/sock" -uroot --default-character-set=utf8mb4 "$@"
