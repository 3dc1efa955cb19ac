#!/usr/bin/env bash
# Loads the demo's yard into the private server in DIR (see scripts/db-server.sh):
# drops and recreates the database `tolmara`, creates its tables from
# tests/fixtures/schema.sql and fills them from sample-yard.sql, all in one session.
# Safe to run again: each run starts from the same yard.
#   load-sample-yard.sh DIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

die() { echo "load-sample-yard: $*" >&2; exit 1; }

[ $# -eq 1 ] || die "usage: load-sample-yard.sh DIR"
dir=$1
[ -S "$dir/sock" ] || die "no server runs in $dir (start one with scripts/db-server.sh start $dir)"

{
    echo "DROP DATABASE IF EXISTS tolmara;"
    echo "CREATE DATABASE tolmara CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;"
    echo "USE tolmara;"
    cat "$root/tests/fixtures/schema.sql"
    echo
    cat "$here/sample-yard.sql"
} | "$root/scripts/db-sql.sh" "$dir" --batch

"$root/scripts/db-sql.sh" "$dir" tolmara --batch --skip-column-names -e "
    SELECT CONCAT('load-sample-yard: ', COUNT(*), ' orders in the yard (',
                  SUM(p.status = 'A'), ' A, ', SUM(p.status = 'O'), ' O, ', SUM(p.status = 'R'), ' R)')
    FROM pedido p JOIN cadcliente c ON c.codcli = p.codcli
    WHERE p.status IS NOT NULL AND p.dtfatura IS NULL AND p.tipoos = 'S' AND p.tipopedido = 'I'"
