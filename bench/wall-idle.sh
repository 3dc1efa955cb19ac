#!/usr/bin/env bash
# Idle CPU of the wall-screen board at 3840x2160 next to the board as designed, in the
# same run: the real Sartelo twice, each on an X server of its own, on one private server
# with a yard of 120 orders that does not change. After WARM_SECONDS (default 12), each
# program's on-CPU time over MEASURE_SECONDS (default 60), from every thread's schedstat.
#
#   bench/wall-idle.sh [BUILD_DIR]        (default build/)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
board=$build/app/Sartelo
measure=${MEASURE_SECONDS:-60}
warm=${WARM_SECONDS:-12}
[ -x "$board" ] || { echo "wall-idle: $board is missing: build first" >&2; exit 2; }

scenario=wall-idle
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-wall-idle.XXXXXX")
db=$work/db
pids=()
cleanup() {
    stop_process "${pids[@]}"
    "$root/scripts/db-server.sh" stop "$db" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# shellcheck source=SCRIPTDIR/../tests/support/tools/x-session.sh
. "$root/tests/support/tools/x-session.sh"

"$root/scripts/db-server.sh" start "$db" "idle-$RANDOM-$RANDOM" >/dev/null
"$root/scripts/db-sql.sh" "$db" -e "CREATE DATABASE tolmara CHARACTER SET utf8mb4"
"$root/scripts/db-sql.sh" "$db" tolmara < "$root/tests/fixtures/schema.sql"
"$root/scripts/db-sql.sh" "$db" tolmara -e "
    INSERT INTO cadcliente VALUES (1, 'Oficina');
    INSERT INTO cadmoeda VALUES (1, 'Real');
    INSERT INTO pedido (numped, sequencia, codcli, codmoeda, status, tipoos, tipopedido, marca, modelo, placa,
                        vlliquido)
    SELECT 90000 + seq, seq, 1, 1, ELT(1 + seq % 3, 'A', 'O', 'R'), 'S', 'I', 'Fiat', 'Strada',
           CONCAT('IDL', LPAD(seq, 4, '0')), 100 + seq
    FROM seq_1_to_120"

# on_cpu PID: nanoseconds the process's threads have run.
on_cpu() {
    local total=0 ns _
    for stat in /proc/"$1"/task/*/schedstat; do
        read -r ns _ < "$stat" || continue
        total=$((total + ns))
    done
    echo "$total"
}

# run NAME SIZE ARGS...: the board on an X server of its own of SIZE, in the background.
run() {
    local name=$1 size=$2
    shift 2
    start_x "$size"
    pids+=("$xvfb_pid")
    MARIADB_HOME="$db" "$board" "$@" >"$work/$name.log" 2>&1 &
    pids+=($!)
    printf -v "pid_$name" '%s' "$!"
}
run design 1370x560
run wall 3840x2160 --wall
sleep "$warm"
# shellcheck disable=SC2154  # pid_design and pid_wall are set by run, through printf -v
{
for name in design wall; do
    pid_var="pid_$name"
    running "${!pid_var}" || { cat "$work/$name.log" >&2; fail "the $name board ended"; }
done
design_start=$(on_cpu "$pid_design")
wall_start=$(on_cpu "$pid_wall")
sleep "$measure"
design_ns=$(($(on_cpu "$pid_design") - design_start))
wall_ns=$(($(on_cpu "$pid_wall") - wall_start))
}
awk -v d="$design_ns" -v w="$wall_ns" -v s="$measure" 'BEGIN {
    printf "wall-idle: over %d s, as designed (1370x560): %.3f %% of a core; wall mode at 3840x2160: %.3f %% of a core; ratio %.2f\n",
        s, d / s / 1e7, w / s / 1e7, (d > 0 ? w / d : 0)
}'
