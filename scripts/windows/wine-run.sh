#!/usr/bin/env bash
# Runs a program of the Windows build under Wine: ctest's emulator for the Windows tests,
# and the way the Windows checks start Sartelo.exe.
#
#   wine-run.sh PROGRAM.exe [ARG...]
#
# Runs in $WINEPREFIX (scripts/windows/test.sh makes one of its own) on $DISPLAY. The
# folders that the tests find the test server through are handed on as Windows paths.
set -euo pipefail

wine=${SARTELO_WINE64:-/usr/lib/wine/wine64}
program=$1
shift

# Wine sees the machine's whole file system as drive Z:.
to_windows() {
    case "$1" in
    /*) printf 'Z:%s' "${1//\//\\}" ;;
    *) printf '%s' "$1" ;;
    esac
}
for name in MARIADB_HOME SARTELO_TEST_SERVER_DIR; do
    [ -n "${!name:-}" ] && export "$name=$(to_windows "${!name}")"
done
export WINEDEBUG=${WINEDEBUG:--all}

case "$(basename "$program")" in
tst_*)
    # Wine loses a console program's output into a pipe: Qt Test writes it to a file instead.
    out=$(mktemp "${TMPDIR:-/tmp}/sartelo-wine-test.XXXXXX")
    trap 'rm -f "$out"' EXIT
    status=0
    "$wine" "$program" "$@" -o "$(to_windows "$out"),txt" || status=$?
    cat "$out"
    exit "$status"
    ;;
*)
    exec "$wine" "$program" "$@"
    ;;
esac
