#!/usr/bin/env bash
# The Windows build's checks under Wine, from a fresh clone: builds the Windows program, its
# tests and its setup program (scripts/windows/build.sh), starts a private MariaDB server on
# 127.0.0.1, an X server and a Wine prefix of its own, and runs
#   - the model, query and window tests as Windows programs, through ctest;
#   - the end-to-end checks of Sartelo.exe (tests/windows/e2e.sh);
#   - Sartelo.exe's screenshots at every display scale (tests/windows/scales.sh);
#   - the setup program's silent install and uninstall (tests/windows/check-setup.sh);
# then stops all of it again, pass or fail. Extra arguments go to ctest.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$root/build-windows}")
export BUILD_DIR=$build

"$here/build.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-windows-test.XXXXXX")
scenario=windows
# shellcheck source=SCRIPTDIR/../../tests/support/tools/x-session.sh
. "$root/tests/support/tools/x-session.sh"

export WINEPREFIX=$work/wine
export WINEDEBUG=-all
# No Mono or Gecko to install into the prefix: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
server=$work/db

# The prefix's Wine server and every Windows program running in it.
wine_processes() {
    local dir name
    for dir in /proc/[0-9]*; do
        name=$(cat "$dir/comm" 2>/dev/null) || continue
        case "$name" in wine* | *.exe) ;; *) continue ;; esac
        grep -qzxF "WINEPREFIX=$WINEPREFIX" "$dir/environ" 2>/dev/null && echo "${dir#/proc/}"
    done
}

stop_wine() {
    [ -d "$WINEPREFIX" ] || return 0
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    for _ in $(seq 1 100); do
        [ -z "$(wine_processes)" ] && return 0
        sleep 0.1
    done
    # shellcheck disable=SC2046  # one pid a word
    kill -KILL $(wine_processes) 2>/dev/null || true
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    stop_wine
    "$root/scripts/db-server.sh" stop "$server" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && stop_x
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start_x 1920x1080
log "making a Wine prefix"
"$wine" wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "wineboot failed"; }

password="t$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
"$root/scripts/db-server.sh" start "$server" "$password"

export MARIADB_HOME=$server SARTELO_TEST_SERVER_DIR=$server SARTELO_SCRIPTS_DIR=$root/scripts

log "the tests, as Windows programs"
# No window manager runs on this X server: Wine manages the tests' windows itself. A window
# it leaves to a window manager waits 2 s, each time it is hidden, for one to withdraw it:
# some 220 s of the tests' run.
x11_driver='HKCU\Software\Wine\X11 Driver'
"$wine" reg add "$x11_driver" /v Managed /d N /f >/dev/null 2>&1
# One at a time: the programs share one Wine server and one X screen, where a window of one
# test would take the pointer and the focus from another's.
(cd "$build" && ctest --output-on-failure "$@")
"$wine" reg delete "$x11_driver" /v Managed /f >/dev/null 2>&1

for check in "$root"/tests/windows/*.sh; do
    [ -f "$check" ] || continue
    log "$(basename "$check")"
    bash "$check" "$build"
done
