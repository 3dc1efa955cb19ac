# shellcheck shell=bash disable=SC2154,SC2034  # $work comes from the caller, $compositor_pid and $idle_pid go to it
# Helpers of the checks that run the real program under a Wayland compositor
# (tests/app/wayland.sh). Sourced, with $work set to a folder of the caller's own (and
# $scenario, which names the check in its messages). The process helpers (fail, log,
# wait_for, within_ms, stop_process, running, ended, exit_code_of) are x-session.sh's,
# which this sources.
#
#   start_wayland [WIDTHxHEIGHT]  a compositor of the check's own on a headless output of
#                            that size (1920x1080 unless told), in a private runtime folder
#                            ($XDG_RUNTIME_DIR); WAYLAND_DISPLAY, SWAYSOCK and QT_QPA_PLATFORM
#                            exported once it answers, DISPLAY unset; its process in
#                            $compositor_pid; or the check fails
#   stop_wayland             stops it, and the idle watcher, and waits until they are gone
#   output_mode WIDTHxHEIGHT the output's mode changed, as a TV's after its standby
#   wl_window TITLE          "WIDTHxHEIGHT+X+Y FULLSCREEN INHIBITED" of the window so titled
#                            (sway-window.py), or nothing and status 1
#   wl_close TITLE           closes the window so titled, as the compositor's close does
#   wl_shot FILE             a screenshot of the whole output (grim), as PPM
#   start_idle_watch FILE    an idle watcher on the compositor's own idle protocol, which
#                            touches FILE once the session has been idle for 2 s
#
# The compositor is sway's headless back end. cage, the kiosk compositor, would do for a
# single window, but Debian's does not start without Xwayland and cannot change the
# output's mode. Both refuse to run as root (they could not drop it); as root, sway runs
# in a user namespace of its own, as a user there, and is still root's to reach and end.

here_wayland=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/x-session.sh
. "$here_wayland/x-session.sh"

compositor_pid=""
idle_pid=""

start_wayland() { # start_wayland [WIDTHxHEIGHT]
    local size=${1:-1920x1080} socket as_user=()
    [[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || fail "output size \"$size\" is not WIDTHxHEIGHT"
    local tool
    for tool in sway swaymsg grim swayidle; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
    done
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # No bar, no wallpaper program, no X server: the output shows the windows and, where
    # none covers it, the compositor's own background.
    printf 'xwayland disable\noutput HEADLESS-1 mode %s\n' "$size" >"$work/sway.config"
    if [ "$(id -u)" -eq 0 ]; then
        as_user=(unshare --user --map-user=1000 --map-group=1000)
    fi
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway --config "$work/sway.config" >"$work/sway.log" 2>&1 &
    compositor_pid=$!
    wait_for 20 compositor_ready >/dev/null ||
        fail "the compositor did not start: $(tail -n 5 "$work/sway.log" | tr '\n' ' ')"
    socket=$(compositor_ready)
    export WAYLAND_DISPLAY=$socket
    SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -n 1)
    export SWAYSOCK
    wait_for 10 swaymsg -t get_version >/dev/null 2>&1 || fail "the compositor does not answer"
    export QT_QPA_PLATFORM=wayland
}

# The compositor's socket once it and its IPC socket are there; status 1 before.
compositor_ready() {
    local socket
    process_gone "$compositor_pid" && return 1
    compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null || return 1
    for socket in "$XDG_RUNTIME_DIR"/wayland-*; do
        [ -S "$socket" ] && { basename "$socket"; return 0; }
    done
    return 1
}

stop_wayland() {
    stop_process "$idle_pid" "$compositor_pid"
    idle_pid=""
    compositor_pid=""
}

output_mode() { swaymsg output HEADLESS-1 mode "$1" >/dev/null; }
wl_window() { python3 "$here_wayland/sway-window.py" "$1"; }
wl_has_window() { wl_window "$1" >/dev/null; }
wl_close() { swaymsg "[title=\"^$1\$\"] kill" >/dev/null; }
# PPM, which the colour and ink readers crop without decoding.
wl_shot() { grim -t ppm "$1"; }

start_idle_watch() { # start_idle_watch FILE
    rm -f "$1"
    # -w: the command has run before the next event is read. Its messages about the system's
    # own bus (logind, for sleep) go with the rest of its output.
    swayidle -w timeout 2 "touch '$1'" >"$work/swayidle.log" 2>&1 &
    idle_pid=$!
}
