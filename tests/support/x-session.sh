# shellcheck shell=bash disable=SC2154,SC2034  # $scenario and $work come from the caller, $xvfb_pid goes to it
# Helpers of the checks that run the real program under Xvfb (tests/app/e2e.sh and
# tests/package/check-deb.sh). Sourced, with $scenario and $work set; start_x sets
# $xvfb_pid, which the caller's clean-up stops.

fail() { echo "FAIL: $scenario: $*" >&2; exit 1; }
log() { echo "[$scenario] $*"; }

start_x() { # start_x [WIDTHxHEIGHT]
    # -noreset: the server keeps its settings (such as a screen saver set with xset) when
    # its last client leaves, instead of resetting between one check's clients.
    Xvfb -displayfd 3 -noreset -screen 0 "${1:-1400x600}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
}

# Visible windows with this exact title.
windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
count_windows() { windows "$1" | grep -c . || true; }
has_window() { [ "$(count_windows "$1")" -ge 1 ]; }
no_window() { [ "$(count_windows "$1")" -eq 0 ]; }
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! running "$1"; }

wait_for() { # wait_for SECONDS COMMAND...: until the command succeeds
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.2
    done
}

exit_code_of() { # exit_code_of PID (a child of this shell, already ended)
    local rc=0
    wait "$1" || rc=$?
    echo "$rc"
}
