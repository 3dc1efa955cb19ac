#!/usr/bin/env bash
# The whole test suite from a fresh clone: installs what is missing, builds, starts a
# private MariaDB test server on 127.0.0.1, runs ctest, and stops the server again,
# pass or fail. Extra arguments go to ctest (for example -R tst_boardmodel).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
BUILD_DIR="$build" "$root/scripts/build.sh"

server=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-test-db.XXXXXX")
cleanup() { "$root/scripts/db-server.sh" stop "$server" || true; }
trap cleanup EXIT INT TERM

# A fresh random password for each run: the tests prove it never shows up anywhere.
password="t$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
"$root/scripts/db-server.sh" start "$server" "$password"

# In a sanitizer build (SARTELO_SANITIZE=ON), LeakSanitizer skips what tests/lsan.supp lists.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

cd "$build"
MARIADB_HOME="$server" SARTELO_TEST_SERVER_DIR="$server" SARTELO_SCRIPTS_DIR="$root/scripts" \
    ctest --output-on-failure --parallel "$(nproc)" "$@"
