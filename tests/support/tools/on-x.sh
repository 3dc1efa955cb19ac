#!/usr/bin/env bash
# Runs a window test on an X server of its own, where real input matters (focus, pointer
# moves that the X server delivers), and stops the server again, pass or fail:
#
#   on-x.sh PROGRAM [ARGS...]
#
# PROGRAM runs through Qt's xcb platform on a 1400 x 600 Xvfb without a window manager.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-on-x.XXXXXX")
# x-session.sh names the check by $scenario in its messages, and keeps its server in $xvfb_pid.
# shellcheck disable=SC2034
scenario=$(basename "$1")
# shellcheck disable=SC2034
xvfb_pid=""
# shellcheck source=SCRIPTDIR/x-session.sh
source "$here/x-session.sh"

# shellcheck disable=SC2317  # run by the trap
cleanup() {
    stop_x
    rm -rf "$work"
}
trap cleanup EXIT

start_x 1400x600
status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
