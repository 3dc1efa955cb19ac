# shellcheck shell=bash disable=SC2154,SC2034  # $work, $fake_screensaver and $bus_pids come from the caller, $bus_address goes to it
# A desktop's session bus with its screen saver service, for the end-to-end checks of the
# real program (tests/app/e2e.sh under X11, tests/app/wayland.sh under Wayland). Sourced
# after x-session.sh (fail, wait_for), with $work a folder of the caller's own,
# $fake_screensaver the service (tests/support/tools/fake-screensaver.cpp) and $bus_pids an
# array to which the processes go, for the caller to stop.
#
#   start_bus                  a private session bus with the service on it, for the board
#                              only: sets $bus_address; the service's calls go to
#                              $work/screensaver.log
#   screensaver_held_and_let_go  checks that the board asked the service to hold off once,
#                              and withdrew that request, or fails the check

start_bus() {
    command -v dbus-daemon >/dev/null || fail "dbus-daemon is not installed (scripts/install-deps.sh)"
    mkdir -p "$work/bus"
    dbus-daemon --session --nofork --nopidfile --nosyslog --print-address=1 \
        --address="unix:dir=$work/bus" >"$work/bus.address" 2>"$work/bus.log" &
    bus_pids+=($!)
    wait_for 10 test -s "$work/bus.address" || fail "the session bus did not start: $(cat "$work/bus.log")"
    bus_address=$(head -n 1 "$work/bus.address")
    DBUS_SESSION_BUS_ADDRESS="$bus_address" "$fake_screensaver" >"$work/screensaver.log" 2>&1 &
    bus_pids+=($!)
    wait_for 10 grep -q "^ready$" "$work/screensaver.log" ||
        fail "the screen saver service did not start: $(cat "$work/screensaver.log")"
}

screensaver_held_and_let_go() {
    local cookie
    cookie=$(sed -n 's/^inhibit \([0-9]*\) .*/\1/p' "$work/screensaver.log")
    if [ "$(grep -c "^inhibit " "$work/screensaver.log")" -ne 1 ] || [ -z "$cookie" ]; then
        fail "the board did not ask the session's screen saver once: $(cat "$work/screensaver.log")"
    fi
    grep -q "^uninhibit $cookie$" "$work/screensaver.log" ||
        fail "the board did not let the session's screen saver go: $(cat "$work/screensaver.log")"
}
