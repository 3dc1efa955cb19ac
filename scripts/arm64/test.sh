#!/usr/bin/env bash
# The arm64 build's checks under qemu-user, from a fresh clone: cross-builds the board and its
# tests (scripts/arm64/build.sh), and runs, through scripts/test.sh (a private MariaDB server
# of this machine's on 127.0.0.1, started and stopped again, pass or fail):
#   - the model, orders and window tests, as arm64 programs under qemu-user;
#   - the arm64 Debian package's build, contents and lintian checks, and its program under
#     Xvfb: the yard painted, and exit code 0 once its window is closed.
# The tests start the build's other programs (the board, the fake screen saver service)
# through qemu-user as well (tests/support/BuildProgram.h). Left out, as for the Windows
# build: the end-to-end and fault checks, which the amd64 suite runs on the same code.
# Extra arguments go to ctest instead of the selection below.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$root/build-arm64}")

# qemu-user runs the board and its tests several times slower than this machine would, and
# slower still while CI's other builds and suites share the cores: the tests' waits for
# something to happen (never what they measure of the board) stretch by this factor
# (tests/support/TimeScale.h, tests/support/tools/x-session.sh).
export SARTELO_TEST_TIME_SCALE=${SARTELO_TEST_TIME_SCALE:-4}

selection=(-R '^(tst_(slottable|numberpatterns|boardmodel|orderquery|orderfetch|orderconnection|statementlimit|textasstored|livesession|optionfiles|slotbutton|balloonhint|analogclock|picturebox|tahomafont|panels|boardlayout|restingpointer|form1|baddata|wallmode|refreshpolicy|unfocusedhover|screenawake)|package_(build|contents|lintian|board))$')
[ $# -gt 0 ] && selection=("$@")

SARTELO_BUILD_SCRIPT="$here/build.sh" BUILD_DIR="$build" SARTELO_WINDOWS_CHECKS=0 \
    "$root/scripts/test.sh" "${selection[@]}"
