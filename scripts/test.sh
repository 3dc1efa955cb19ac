#!/usr/bin/env bash
# The whole test suite from a fresh clone: installs what is missing, builds, starts a
# private MariaDB test server on 127.0.0.1, runs ctest, and stops the server again,
# pass or fail. Extra arguments go to ctest (for example -R tst_boardmodel).
# Then, unless SARTELO_WINDOWS_CHECKS=0 or ctest was given arguments, the Windows build's
# checks under Wine (scripts/windows/test.sh).
# SARTELO_BUILD_SCRIPT names another script that builds into $BUILD_DIR (scripts/arm64/test.sh
# gives scripts/arm64/build.sh): that build's tests are run the same way.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
# Another build of the board (SARTELO_BUILD_SCRIPT: scripts/arm64/test.sh's) is tested the same way.
BUILD_DIR="$build" "${SARTELO_BUILD_SCRIPT:-$root/scripts/build.sh}"

# Every process the suite starts carries this mark in its environment, so that the end
# of the run tells the suite's own servers and boards from anyone else's on the machine.
SARTELO_SUITE_ID="suite-$$-$(head -c 8 /dev/urandom | od -An -tx1 | tr -d ' \n')"
export SARTELO_SUITE_ID
# No test needs a session bus; none is autolaunched (dbus-launch) to outlive its test.
export DBUS_SESSION_BUS_ADDRESS=disabled:

# The suite's X servers, database servers, buses, boards and test programs still running.
# shellcheck disable=SC2317  # run by the trap, through cleanup
left_behind() {
    local dir pid name
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        name=$(cat "$dir/comm" 2>/dev/null) || continue
        case "$name" in
        Xvfb | mariadbd | mysqld | dbus-launch | dbus-daemon | Sartelo | emptywindow | tst_* | bench_*) ;;
        sway | swayidle | grim) ;;
        wine* | *.exe) ;;
        qemu-*) ;; # the arm64 build's programs, under qemu-user
        *) continue ;;
        esac
        if grep -qzxF "SARTELO_SUITE_ID=$SARTELO_SUITE_ID" "$dir/environ" 2>/dev/null; then
            echo "$pid $name $(tr '\0' ' ' 2>/dev/null <"$dir/cmdline" | cut -c1-120)"
        fi
    done
}

# Pass or fail, the run ends with nothing of its own still running: a check that left a
# process behind fails the run, and what it left is named and stopped here.
# shellcheck disable=SC2317  # run by the trap, through cleanup
check_left_behind() {
    local left pid rest
    left=$(left_behind)
    [ -z "$left" ] && return 0
    # A process that was told to stop an instant ago may still be on its way out.
    for _ in $(seq 1 50); do
        sleep 0.1
        left=$(left_behind)
        [ -z "$left" ] && return 0
    done
    echo "test: FAIL: the suite left these processes running (now stopped):" >&2
    while read -r pid rest; do
        echo "test:   $pid $rest" >&2
        kill -KILL "$pid" 2>/dev/null || true
    done <<<"$left"
    return 1
}

server=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-test-db.XXXXXX")
# shellcheck disable=SC2317  # run by the trap
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    "$root/scripts/db-server.sh" stop "$server" || true
    check_left_behind || { [ "$status" -ne 0 ] || status=1; }
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A fresh random password for each run: the tests prove it never shows up anywhere.
password="t$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
"$root/scripts/db-server.sh" start "$server" "$password"

# In a sanitizer build (SARTELO_SANITIZE=ON), LeakSanitizer skips what tests/lsan.supp lists.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

status=0
(cd "$build" && MARIADB_HOME="$server" SARTELO_TEST_SERVER_DIR="$server" SARTELO_SCRIPTS_DIR="$root/scripts" \
    ctest --output-on-failure --parallel "$(nproc)" "$@") || status=$?

if [ "${SARTELO_WINDOWS_CHECKS:-1}" != 0 ] && [ $# -eq 0 ]; then
    BUILD_DIR="$root/build-windows" "$root/scripts/windows/test.sh" || status=$?
fi
exit "$status"
