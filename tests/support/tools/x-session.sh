# shellcheck shell=bash disable=SC2154,SC2034  # $scenario and $work come from the caller, $xvfb_pid goes to it
# Helpers of everything that runs the real program under Xvfb: the end-to-end checks
# (tests/app/e2e.sh), the package checks (tests/package/check-deb.sh), the screenshot and
# the running-board benchmark. Sourced, with $work set to a folder of the caller's own
# (and $scenario, which names the check in its messages).
#
#   start_x [WIDTHxHEIGHT]   an X server of the check's own (1400x600 unless told), DISPLAY
#                            exported once it answers, its process in $xvfb_pid; or the check
#                            fails with "no X display could be had"
#   stop_x                   stops that server and waits until it is gone
#   x_server_start SIZE      the same server without the check's exit: sets $x_display and
#                            $x_server_pid, or prints why not and returns 1
#   stop_process PID...      stops processes and all their descendants, waits until gone
#   within_ms MS COMMAND...  until the command succeeds, printing how many ms that took;
#                            returns 1 once MS have gone by without it
#   hold_unused_display      a display number that no X server has, held as a server's own
#                            (so that none of these takes it) until release_unused_display:
#                            sets $unused_display (":N"), or fails the check
#
# Two things made a display come and go under the checks' feet:
# - An X server resets when its last client leaves, and a client that is still connecting
#   at that moment is dropped ("could not connect to display"): the first xdotool query
#   ending as the program connects was enough. The servers here run with -noreset.
# - With -displayfd, Xvfb takes the lowest display number that nobody listens on (and
#   writes no lock file), and a server that is shutting down stops listening well before it
#   has ended: a new server could take the same number and lose its socket file to the old
#   one's clean-up. The number is now chosen here: each server holds a lock on its number
#   (an open file that the server alone inherits) for as long as it lives, so no number is
#   handed out again before its last server has finished exiting.

# Nothing started under these displays autolaunches a session bus (dbus-launch), which
# would outlive the check: no program of ours needs one.
export DBUS_SESSION_BUS_ADDRESS=disabled:

fail() { echo "FAIL: ${scenario:-$(basename "$0")}: $*" >&2; exit 1; }
log() { echo "[${scenario:-$(basename "$0")}] $*"; }

# The X display numbers are the machine's, so their locks live in one folder for all.
x_lock_dir=/tmp/.sartelo-x-displays
# Far above the numbers that desktops and -displayfd servers start from.
x_first_display=100
x_last_display=899

# Whether PID has ended (gone, or a zombie waiting for its parent).
process_gone() {
    local state
    state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 0
    [ -z "$state" ] || [ "$state" = Z ]
}

descendants() { # descendants PID: every process below PID, deepest last
    local child
    # shellcheck disable=SC2013  # the file is one line of numbers
    for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
        echo "$child"
        descendants "$child"
    done
}

stop_process() { # stop_process PID...: SIGTERM to each and its descendants, SIGKILL after 10 s
    local pid all=() deadline
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        all+=("$pid")
        mapfile -t -O "${#all[@]}" all < <(descendants "$pid")
    done
    [ ${#all[@]} -gt 0 ] || return 0
    kill -CONT "${all[@]}" 2>/dev/null || true
    kill -TERM "${all[@]}" 2>/dev/null || true
    deadline=$((SECONDS + 10))
    for pid in "${all[@]}"; do
        while ! process_gone "$pid"; do
            if [ $SECONDS -ge $deadline ]; then
                kill -KILL "${all[@]}" 2>/dev/null || true
            fi
            sleep 0.05
        done
        wait "$pid" 2>/dev/null || true # reaps our own children; others have their parents
    done
}

display_in_use() { # display_in_use N: a server of anyone's has it, or is still letting it go
    [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ] ||
        grep -q " @/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}

x_server_start() { # x_server_start WIDTHxHEIGHT
    local size=$1 n lock announced tried=0 deadline
    x_display=""
    x_server_pid=""
    [[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || { echo "screen size \"$size\" is not WIDTHxHEIGHT" >&2; return 1; }
    for n in $(seq "$x_first_display" "$x_last_display"); do
        exec {lock}<"$(x_display_lock "$n")" || { echo "cannot open the lock $x_lock_dir/$n" >&2; return 1; }
        if ! flock -n "$lock"; then
            exec {lock}>&-
            continue
        fi
        if display_in_use "$n"; then
            exec {lock}>&-
            continue
        fi
        tried=$((tried + 1))
        announced="$work/xvfb-$n.display"
        rm -f "$announced"
        # The server inherits the lock and holds it until its very end; this shell lets go.
        Xvfb ":$n" -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
            3>"$announced" >"$work/xvfb-$n.log" 2>&1 &
        x_server_pid=$!
        exec {lock}>&-
        deadline=$((SECONDS + 30))
        until [ -s "$announced" ] || process_gone "$x_server_pid" || [ $SECONDS -ge $deadline ]; do
            sleep 0.05
        done
        if [ -s "$announced" ] && [ "$(cat "$announced")" = "$n" ]; then
            # It says it is ready; it is ready once a client gets an answer from it.
            until DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; do
                if process_gone "$x_server_pid" || [ $SECONDS -ge $deadline ]; then
                    break
                fi
                sleep 0.05
            done
            if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
                x_display=":$n"
                return 0
            fi
        fi
        # Someone else's server took the number between the look and the start, or this one
        # never answered: stop it, and try the next number a few times before giving up.
        echo "Xvfb on :$n did not answer: $(tail -n 3 "$work/xvfb-$n.log" 2>/dev/null | tr '\n' ' ')" >&2
        stop_process "$x_server_pid"
        x_server_pid=""
        [ "$tried" -lt 5 ] || break
    done
    echo "tried $tried display numbers" >&2
    return 1
}

x_display_lock() { # x_display_lock N: the lock file of display N, made where it is missing
    if [ ! -d "$x_lock_dir" ]; then
        { mkdir -p "$x_lock_dir" && chmod 1777 "$x_lock_dir"; } || true
    fi
    if [ ! -e "$x_lock_dir/$1" ]; then
        { : >>"$x_lock_dir/$1" && chmod 666 "$x_lock_dir/$1"; } 2>/dev/null || true
    fi
    echo "$x_lock_dir/$1"
}

unused_display=""
unused_display_lock=""
hold_unused_display() {
    local n
    for n in $(seq "$x_last_display" -1 "$x_first_display"); do
        exec {unused_display_lock}<"$(x_display_lock "$n")" || continue
        if flock -n "$unused_display_lock" && ! display_in_use "$n"; then
            unused_display=":$n"
            return 0
        fi
        exec {unused_display_lock}>&-
        unused_display_lock=""
    done
    fail "no unused display number could be had"
}

release_unused_display() {
    [ -z "$unused_display_lock" ] || exec {unused_display_lock}>&-
    unused_display_lock=""
    unused_display=""
}

start_x() { # start_x [WIDTHxHEIGHT]
    x_server_start "${1:-1400x600}" || fail "no X display could be had"
    xvfb_pid=$x_server_pid
    export DISPLAY=$x_display
}

stop_x() {
    stop_process "$xvfb_pid"
    xvfb_pid=""
}

# Visible windows with this exact title.
windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
count_windows() { windows "$1" | grep -c . || true; }
has_window() { [ "$(count_windows "$1")" -ge 1 ]; }
no_window() { [ "$(count_windows "$1")" -eq 0 ]; }
# Someone at the screen presses OK on the box captioned TITLE (its first window).
dismiss_box() { # dismiss_box TITLE
    local box
    box=$(windows "$1" | head -n 1)
    [ -n "$box" ] || fail "no box \"$1\" to dismiss"
    xdotool windowfocus --sync "$box"
    xdotool key Return
}
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! running "$1"; }

# How many times longer a check waits for something to happen: SARTELO_TEST_TIME_SCALE, as
# for the C++ tests (tests/support/TimeScale.h says why), or 1.
scaled_seconds() { # scaled_seconds SECONDS
    awk -v s="$1" -v f="${SARTELO_TEST_TIME_SCALE:-1}" 'BEGIN { f += 0; if (f < 1) f = 1; t = s * f; printf "%d\n", (t == int(t)) ? t : int(t) + 1 }'
}

wait_for() { # wait_for SECONDS COMMAND...: until the command succeeds (SECONDS scaled)
    local deadline=$((SECONDS + $(scaled_seconds "$1"))); shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.2
    done
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
within_ms() { # within_ms MS COMMAND...: until the command succeeds, and prints how long that
    # took in milliseconds; returns 1 once MS have gone by without it
    local limit=$1 start
    start=$(now_ms)
    shift
    until "$@"; do
        [ $(($(now_ms) - start)) -le "$limit" ] || return 1
        sleep 0.05
    done
    echo $(($(now_ms) - start))
}

exit_code_of() { # exit_code_of PID (a child of this shell, already ended)
    local rc=0
    wait "$1" || rc=$?
    echo "$rc"
}
