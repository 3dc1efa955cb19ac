#!/usr/bin/env bash
# A private MariaDB server for tests and the demo, bound to 127.0.0.1 only.
#
#   db-server.sh start DIR [PASSWORD]   set up DIR, start the server on a free port,
#                                        write DIR/my.cnf for the client library
#   db-server.sh stop DIR               stop the server and remove DIR
#   db-server.sh kill DIR               stop it hard (SIGKILL), keep DIR
#   db-server.sh halt DIR               shut it down cleanly, keep DIR
#   db-server.sh restart DIR            start it again on the same port and data
#
# DIR/my.cnf holds a [client] group with the port and password, so a client pointed
# at it with MARIADB_HOME=DIR finds the server. DIR/port holds the port, DIR/pid the
# server's process id. Nothing here touches port 3306 or the system's own server.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

die() { echo "db-server: $*" >&2; exit 1; }

free_port() {
    python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

server_bin() {
    command -v mariadbd || { [ -x /usr/sbin/mariadbd ] && echo /usr/sbin/mariadbd; } || die "mariadbd not found"
}

launch() {
    local dir=$1 port pid logged extra
    port=$(cat "$dir/port")
    mkdir -p "$dir/tmp"
    # The log keeps every start in DIR; a failed start shows its own lines only.
    logged=$(stat -c %s "$dir/error.log" 2>/dev/null || echo 0)
    # lower_case_table_names=0: table names are case-sensitive, as on a Linux production server.
    # The server writes a pid file of its own: it truncates before it writes, so a reader of
    # DIR/pid could find it empty while the server starts and take the server for gone.
    # DB_SERVER_EXTRA_ARGS: further options for the server, split at blanks.
    read -r -a extra <<<"${DB_SERVER_EXTRA_ARGS:-}"
    "$(server_bin)" --no-defaults --datadir="$dir/data" --user=root --port="$port" \
        --bind-address=127.0.0.1 --socket="$dir/sock" --pid-file="$dir/server.pid" \
        --lower-case-table-names=0 --skip-name-resolve --innodb-buffer-pool-size=32M \
        --innodb-log-file-size=16M --skip-log-bin --log-error="$dir/error.log" --tmpdir="$dir/tmp" \
        "${extra[@]}" </dev/null >/dev/null 2>&1 &
    pid=$!
    echo "$pid" > "$dir/pid"
    for _ in $(seq 1 150); do
        if mariadb --no-defaults --protocol=socket --socket="$dir/sock" -uroot -e 'SELECT 1' >/dev/null 2>&1; then
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || { start_log "$dir" "$logged"; die "server exited"; }
        sleep 0.1
    done
    start_log "$dir" "$logged"
    die "server did not come up"
}

# What the server logged since offset $2 of its log, the last 60 lines of it, on stderr.
start_log() {
    tail -c +"$(($2 + 1))" "$1/error.log" 2>/dev/null | tail -n 60 >&2 || true
}

stop_server() {
    local dir=$1 pid
    [ -f "$dir/pid" ] || return 0
    pid=$(cat "$dir/pid")
    if kill -0 "$pid" 2>/dev/null; then
        kill -CONT "$pid" 2>/dev/null || true
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/pid" "$dir/server.pid"
}

cmd=${1:-}; dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
    die "usage: db-server.sh start|stop|kill|restart DIR [PASSWORD]"
fi

case "$cmd" in
start)
    password=${3:-}
    mkdir -p "$dir"
    chmod 700 "$dir"
    dir=$(cd "$dir" && pwd)
    [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null && die "a server already runs in $dir"
    rm -rf "$dir/data"
    mkdir -p "$dir/tmp"
    # Its own TMPDIR: a server starting elsewhere deletes every "#sql*" file in a shared /tmp.
    TMPDIR="$dir/tmp" mariadb-install-db --no-defaults --datadir="$dir/data" --user=root \
        --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 \
        || { cat "$dir/install.log" >&2; die "mariadb-install-db failed"; }
    free_port > "$dir/port"
    launch "$dir"
    # root over the private socket needs no password (only its owner can reach DIR);
    # root over TCP, the way the board connects, needs PASSWORD.
    "$here/db-sql.sh" "$dir" <<SQL
CREATE OR REPLACE USER 'root'@'127.0.0.1' IDENTIFIED BY '${password//\'/\'\'}';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
DROP USER IF EXISTS 'root'@'::1';
FLUSH PRIVILEGES;
SQL
    umask 077
    {
        echo "[client]"
        echo "port=$(cat "$dir/port")"
        [ -n "$password" ] && echo "password=$password"
    } > "$dir/my.cnf"
    echo "db-server: up on 127.0.0.1:$(cat "$dir/port") in $dir"
    ;;
restart)
    launch "$dir"
    ;;
stop)
    stop_server "$dir"
    rm -rf "$dir"
    ;;
halt)
    stop_server "$dir"
    ;;
kill)
    if [ -f "$dir/pid" ]; then kill -KILL "$(cat "$dir/pid")" 2>/dev/null || true; fi
    for _ in $(seq 1 50); do [ -S "$dir/sock" ] || break; kill -0 "$(cat "$dir/pid")" 2>/dev/null || break; sleep 0.1; done
    rm -f "$dir/pid" "$dir/server.pid"
    ;;
*)
    die "unknown command $cmd"
    ;;
esac
