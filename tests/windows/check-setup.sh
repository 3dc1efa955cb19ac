#!/usr/bin/env bash
# The setup program in a Wine prefix: silent installation, the installed board, the wall
# screen's start at log-on with its restart after an error, and a removal that leaves
# nothing of the installation behind.
#
#   check-setup.sh BUILD_DIR
#
# Runs in the environment scripts/windows/test.sh makes: its X display, its Wine prefix
# ($WINEPREFIX) and its test server ($SARTELO_TEST_SERVER_DIR, $SARTELO_SCRIPTS_DIR), on
# which the check makes a database of its own and drops it again. First the setup program's
# language: its pages in Brazilian Portuguese under a Brazilian locale and in English under
# an English one (Wine gives Windows the C library's locale). Then two rounds:
#   - /S: the files, the Start-menu entry, the uninstaller's registry entry and the event
#     log's source (HKLM\SYSTEM, outside what the removal is compared on below) are there;
#     the entry starts the installed board; the installed program shows the yard and ends
#     with 0 when closed; the silent removal leaves no file and no registry entry behind, nor
#     the event log's source;
#   - /S /WALL: the Run entry, kept by an update without /WALL; its launcher gives up on a
#     missing program; at log-on (wineboot runs the Run entries) it starts the board in
#     wall mode, starts it again 10 seconds after it ended with 1, and not after it ended
#     with 0; the removal stops a running board, and leaves the option file an
#     administrator put beside the program, and so its folder, where they are.
# Every Windows program the check starts is stopped again, pass or fail.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scenario=check-setup
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-setup.XXXXXX")
database=""

# shellcheck source=SCRIPTDIR/../support/tools/x-session.sh
. "$here/../support/tools/x-session.sh"

for name in DISPLAY WINEPREFIX SARTELO_TEST_SERVER_DIR SARTELO_SCRIPTS_DIR; do
    [ -n "${!name:-}" ] || fail "\$$name is not set: run this through scripts/windows/test.sh"
done
wine=${SARTELO_WINE64:-/usr/lib/wine/wine64}
server=$SARTELO_TEST_SERVER_DIR
# No Linux menu entries for the shortcuts the setup program makes; nothing else of the
# caller's reaches the Windows programs: the board finds its option file where this check
# puts it, and its DLLs beside it alone.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
unset MARIADB_HOME WINEPATH
cd "$work"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/Sartelo-$version-setup.exe
dist=$build/Sartelo
[ -f "$setup" ] || fail "no setup program $setup"
[ -f "$dist/Sartelo.exe" ] || fail "no program folder $dist"

# Where a 64-bit installation for all users goes, as Windows and Explorer look for it.
install_dir='C:\Program Files\Sartelo'
installed="$WINEPREFIX/drive_c/Program Files/Sartelo"
start_menu_entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Sartelo.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sartelo'
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
event_source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Sartelo'
launcher="$install_dir"'\Sartelo-wall.exe'
board_title="Varvel Sistemas"
error_title="Sartelo"

# The Windows programs of this prefix whose process name matches NAME (a pattern; Linux
# keeps 15 characters of it) and whose command line holds TEXT.
# (Read whole, never into grep -q: a reader that stops early makes the writer's pipe fail.)
prefix_processes() { # prefix_processes NAME [TEXT]
    local dir name environment
    for dir in /proc/[0-9]*; do
        read -r name 2>/dev/null <"$dir/comm" || continue
        # shellcheck disable=SC2053  # a pattern
        [[ "$name" == $1 ]] || continue
        environment=$'\n'$(tr '\0' '\n' 2>/dev/null <"$dir/environ")$'\n' || continue
        [[ "$environment" == *$'\n'"WINEPREFIX=$WINEPREFIX"$'\n'* ]] || continue
        [ -z "${2:-}" ] || [[ "$(tr '\0' ' ' 2>/dev/null <"$dir/cmdline")" == *"$2"* ]] || continue
        echo "${dir#/proc/}"
    done
}
# The launcher, and the boards and uninstallers of the installation.
launchers() { prefix_processes 'Sartelo-wall.ex*'; }
boards() { prefix_processes 'Sartelo.exe' "$install_dir"'\Sartelo.exe'; }
uninstallers() { prefix_processes '*' "_?=$install_dir"; }
none() { [ -z "$("$@")" ]; }
some() { ! none "$@"; }
command_line() { tr '\0' ' ' <"/proc/$1/cmdline" | sed 's/ *$//'; }

stop_installation() {
    # The launcher first: it would start the board again.
    # shellcheck disable=SC2046  # one pid a word
    stop_process $(launchers)
    # shellcheck disable=SC2046
    stop_process $(boards) $(uninstallers)
}

cleanup() {
    local status=$?
    trap - EXIT
    stop_installation
    # What a failed check may have left in the prefix, for the checks that come after it.
    if [ -d "$installed" ] || [ -e "$start_menu_entry" ]; then
        "$wine" reg delete "$run_key" /v Sartelo /f >/dev/null 2>&1 || true
        "$wine" reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
        rm -rf "$installed" "$start_menu_entry"
    fi
    if [ -n "$database" ]; then
        "$SARTELO_SCRIPTS_DIR/db-sql.sh" "$server" -e "DROP DATABASE IF EXISTS $database" || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

# REG_SZ and REG_DWORD values as reg.exe prints them ("0x1"); status 1 when absent.
reg_value() { # reg_value KEY NAME
    local out
    out=$("$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || return 1
    sed -n "s/^    $2    REG_[A-Z_]*    //p" <<<"$out"
}
uninstalled() { ! "$wine" reg query "$uninstall_key" >/dev/null 2>&1; }

# Every key and value of the machine's and the user's software settings that names the
# program, in either registry view, and every file or folder of the prefix that does.
registry_mentions() {
    local hive
    for hive in HKLM HKCU; do
        "$wine" reg export "$hive"'\Software' "$(windows_path "$work/$hive.reg")" /y >/dev/null ||
            fail "reg export $hive\\Software failed"
        iconv -f UTF-16 -t UTF-8 "$work/$hive.reg" | grep -i sartelo || true
    done | LC_ALL=C sort
}
file_mentions() { find "$WINEPREFIX/drive_c" -iname '*sartelo*' | LC_ALL=C sort; }
# What names it now and did not before the first installation.
new_mentions() { # new_mentions registry|file
    "${1}_mentions" | LC_ALL=C comm -13 "$work/$1-mentions-before" -
}

# A Linux path as the Windows programs of the prefix see it (Z:\...).
windows_path() { "$wine" winepath -w "$1" | tr -d '\r'; }

# The files of a folder, as relative paths.
files_of() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# The test server's database for the board: the schema, no orders (a yard of free bays).
port=$(sed -n 's/^port=//p' "$server/my.cnf")
password=$(sed -n 's/^password=//p' "$server/my.cnf")
[ -n "$port" ] || fail "no port in $server/my.cnf"
database="sartelo_setup_$$"
"$SARTELO_SCRIPTS_DIR/db-sql.sh" "$server" -e "CREATE DATABASE $database CHARACTER SET utf8mb4"
"$SARTELO_SCRIPTS_DIR/db-sql.sh" "$server" "$database" <"$here/../fixtures/schema.sql"
# Option files in the board's [sartelo] group: the test server, and a server that is down
# (nothing listens on port 1).
live_options() { printf '[sartelo]\nport=%s\npassword=%s\ndatabase=%s\n' "$port" "$password" "$database"; }
dead_options() { printf '[sartelo]\nport=1\n'; }
mkdir -p "$work/live" "$work/dead"
live_options >"$work/live/my.cnf"
dead_options >"$work/dead/my.cnf"
live_home=$(windows_path "$work/live")
dead_home=$(windows_path "$work/dead")

run_setup() { # run_setup SWITCH...
    local rc=0
    "$wine" "$setup" "$@" >"$work/setup.log" 2>&1 || rc=$?
    [ "$rc" -eq 0 ] || fail "the setup program $* ended with $rc: $(cat "$work/setup.log")"
}

# The uninstaller as Windows' settings run it for a silent removal: QuietUninstallString.
# It starts a copy of itself from the temporary folder (with _?= naming the installation)
# and ends at once; the removal is over once its own registry key is gone and that copy
# has ended.
run_uninstaller() {
    local quiet program arguments
    quiet=$(reg_value "$uninstall_key" QuietUninstallString) || fail "no QuietUninstallString"
    [[ "$quiet" =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "QuietUninstallString is not \"PROGRAM\" SWITCHES: $quiet"
    program=${BASH_REMATCH[1]}
    read -r -a arguments <<<"${BASH_REMATCH[2]}"
    "$wine" "$program" "${arguments[@]}" >"$work/uninstall.log" 2>&1 || fail "$quiet failed: $(cat "$work/uninstall.log")"
    wait_for 60 uninstalled || fail "the uninstaller left its registry key after 60 s"
    wait_for 30 none uninstallers || fail "the uninstaller is still running"
}

close_board() {
    local board
    board=$(windows "$board_title" | head -n 1)
    [ -n "$board" ] || fail "no board window to close"
    python3 "$here/../app/close-window.py" "$board"
}

# The program of the window with this title.
window_process() { xdotool getwindowpid "$(windows "$1" | head -n 1)" 2>/dev/null; }

now() { date +%s.%N; }

# --- The setup program itself -------------------------------------------------------------

# Its version information, as Explorer shows it: the fixed version and the strings.
read -r fixed_version product_name product_version < <(python3 - "$setup" <<'PY'
import re, struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"\xbd\x04\xef\xfe")  # VS_FIXEDFILEINFO's signature
ms, ls = struct.unpack_from("<II", data, at + 16)  # dwProductVersionMS, LS
def string(key):
    found = re.search(re.escape((key + "\0").encode("utf-16-le")) + rb"(?:\0\0)?((?:[^\0]\0)+)\0\0", data)
    return found.group(1).decode("utf-16-le") if found else "-"
print(f"{ms >> 16}.{ms & 0xffff}.{ls >> 16}.{ls & 0xffff}", string("ProductName"), string("ProductVersion"))
PY
)
[ "$fixed_version" = "$version.0" ] || fail "the setup program's version is $fixed_version, the project's $version"
{ [ "$product_name" = Sartelo ] && [ "$product_version" = "$version" ]; } ||
    fail "the setup program says it is $product_name $product_version"

# --- Its language -------------------------------------------------------------------------

# The setup program started by hand under LANG: its window's title, and the question that
# its Cancel asks (its close box does the same), which is answered Yes; it ends with 1, as
# a cancelled setup does.
setup_speaks() { # setup_speaks LANG TITLE QUESTION
    local setup_pid rc question
    LANG=$1 WINEDEBUG=+msgbox "$wine" "$setup" >"$work/setup-language.log" 2>&1 &
    setup_pid=$!
    # MUI's caption is the title, a space and the page's caption, which is empty.
    wait_for 30 has_window "$2 " || { stop_process "$setup_pid"; fail "$1: no setup window \"$2\""; }
    python3 "$here/../app/close-window.py" "$(windows "$2 " | head -n 1)"
    wait_for 10 has_window "$2" || { stop_process "$setup_pid"; fail "$1: no question on closing the setup program"; }
    question=$(python3 "$here/../support/tools/wine_strings.py" "$work/setup-language.log" MSGBOX_OnInit)
    [ "$question" = "trace $3" ] || { stop_process "$setup_pid"; fail "$1: the question is not \"$3\": $question"; }
    dismiss_box "$2"
    wait_for 20 ended "$setup_pid" || { stop_process "$setup_pid"; fail "$1: the setup program did not end"; }
    rc=$(exit_code_of "$setup_pid")
    [ "$rc" -eq 1 ] || fail "$1: the cancelled setup program ended with $rc, expected 1"
    log "$1: \"$2\", \"$3\""
}
setup_speaks pt_BR.UTF-8 "Instalação do Sartelo" "Você tem certeza que quer sair da Instalação do Sartelo?"
setup_speaks en_US.UTF-8 "Sartelo Setup" "Are you sure you want to quit Sartelo Setup?"

# --- Round 1: /S --------------------------------------------------------------------------

# The prefix may have been used before (the settings of another check's program): what the
# removal has to leave is what was there before.
registry_mentions >"$work/registry-mentions-before"
file_mentions >"$work/file-mentions-before"
log "silent installation (/S)"
run_setup /S
# The program's folder as built, and the launcher and the uninstaller beside it.
files_of "$dist" >"$work/expected"
printf '%s\n' Sartelo-wall.exe Uninstall.exe >>"$work/expected"
LC_ALL=C sort -o "$work/expected" "$work/expected"
[ -d "$installed" ] || fail "nothing in $install_dir"
files_of "$installed" >"$work/found"
diff "$work/expected" "$work/found" >&2 || fail "the installed files are not the program's folder and the launcher"
while read -r file; do
    cmp -s "$dist/$file" "$installed/$file" || fail "the installed $file is not the built one"
done < <(files_of "$dist")
# IMAGE_SUBSYSTEM_WINDOWS_GUI (2), not a console program's 3.
subsystem=$(x86_64-w64-mingw32-objdump -p "$installed/Sartelo-wall.exe" | sed -n 's/^Subsystem[[:space:]]*\([0-9a-f]*\).*/\1/p')
[ "$subsystem" = 00000002 ] ||
    fail "the launcher's subsystem is ${subsystem:-unknown}, not Windows GUI: it would open a console on the wall screen"

[ -f "$start_menu_entry" ] || fail "no Start-menu entry Sartelo"
[ "$(reg_value "$uninstall_key" DisplayName)" = Sartelo ] || fail "DisplayName is not Sartelo"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "DisplayVersion is not $version"
[ -n "$(reg_value "$uninstall_key" Publisher)" ] || fail "no Publisher"
[ "$(reg_value "$uninstall_key" DisplayIcon)" = "$install_dir"'\Sartelo.exe,0' ] || fail "DisplayIcon is not the program's icon"
[ "$(reg_value "$uninstall_key" UninstallString)" = "\"$install_dir\\Uninstall.exe\"" ] || fail "UninstallString is not the uninstaller"
[ "$(reg_value "$uninstall_key" QuietUninstallString)" = "\"$install_dir\\Uninstall.exe\" /S" ] || fail "QuietUninstallString is not the uninstaller with /S"
{ [ "$(reg_value "$uninstall_key" NoModify)" = 0x1 ] && [ "$(reg_value "$uninstall_key" NoRepair)" = 0x1 ]; } ||
    fail "NoModify and NoRepair are not 1"
size=$(( $(reg_value "$uninstall_key" EstimatedSize) ))
actual=$(du -sk "$installed" | cut -f1)
{ [ $((size * 10)) -ge $((actual * 9)) ] && [ $((size * 10)) -le $((actual * 11)) ]; } ||
    fail "EstimatedSize is $size KB, the installation takes $actual KB"
! reg_value "$run_key" Sartelo >/dev/null || fail "a Run entry without /WALL"
# The event log's source, whose messages are the program's own.
[ "$(reg_value "$event_source_key" EventMessageFile)" = "$install_dir"'\Sartelo.exe' ] ||
    fail "the event log's source does not name the program as its message file: $(reg_value "$event_source_key" EventMessageFile || true)"
[ "$(reg_value "$event_source_key" TypesSupported)" = 0x7 ] || fail "the event log's source does not take errors, warnings and information"
log "files, Start-menu entry, uninstaller's entry and event log source in place; no log-on start"

# The Start-menu entry starts the installed board: here with the server down, its error box.
MARIADB_HOME=$dead_home "$wine" start /wait "$(windows_path "$start_menu_entry")" >"$work/entry.log" 2>&1 &
entry_pid=$!
wait_for 30 has_window "$error_title" || fail "the Start-menu entry opened no board: $(cat "$work/entry.log")"
started=$(command_line "$(window_process "$error_title")")
[ "$started" = "$install_dir"'\Sartelo.exe' ] || fail "the Start-menu entry started $started"
dismiss_box "$error_title"
wait_for 20 ended "$entry_pid" || fail "the board of the Start-menu entry did not end after its error box"
wait "$entry_pid" || true
log "the Start-menu entry starts $started"

# The installed program, with the DLLs and plugins of its folder alone, shows the yard.
MARIADB_HOME=$live_home "$wine" "$install_dir"'\Sartelo.exe' >"$work/board.log" 2>&1 &
board_pid=$!
wait_for 30 has_window "$board_title" || fail "the installed program showed no board: $(cat "$work/board.log")"
sleep 6 # the first read is the first 5-second tick
no_window "$error_title" || fail "the installed board shows an error box"
close_board
wait_for 20 ended "$board_pid" || fail "the installed program did not end after its window was closed"
rc=$(exit_code_of "$board_pid")
[ "$rc" -eq 0 ] || fail "the installed program ended with $rc after its window was closed, expected 0"
log "the installed program showed the yard and ended with 0 when closed"

log "silent removal"
run_uninstaller
[ ! -e "$installed" ] || fail "left in $install_dir: $(files_of "$installed" | tr '\n' ' ')"
[ ! -e "$start_menu_entry" ] || fail "the Start-menu entry is left"
left=$(new_mentions file)
[ -z "$left" ] || fail "left in the prefix: $left"
left=$(new_mentions registry)
[ -z "$left" ] || fail "left in the registry: $left"
! "$wine" reg query "$event_source_key" >/dev/null 2>&1 || fail "the event log's source is left"
log "nothing of it is left: no file, no folder, no entry, no registry key, no event log source"

# --- Round 2: /S /WALL --------------------------------------------------------------------

log "silent installation with the wall screen's start at log-on (/S /WALL)"
run_setup /S /WALL
[ "$(reg_value "$run_key" Sartelo)" = "\"$launcher\"" ] || fail "the Run entry is not the launcher: $(reg_value "$run_key" Sartelo)"
run_setup /S
[ "$(reg_value "$run_key" Sartelo)" = "\"$launcher\"" ] || fail "an update without /WALL dropped the log-on start"
log "the Run entry starts the launcher, and an update keeps it"

# With no program to start, the launcher ends at once rather than trying for ever.
mv "$installed/Sartelo.exe" "$work/Sartelo.exe"
rc=0
timeout 30 "$wine" "$launcher" >"$work/launcher.log" 2>&1 || rc=$?
mv "$work/Sartelo.exe" "$installed/Sartelo.exe"
[ "$rc" -ne 124 ] || fail "the launcher went on without a program to start"
[ "$rc" -ne 0 ] || fail "the launcher ended with 0 without a program to start"
log "without Sartelo.exe the launcher ends at once (exit code $rc)"

# The option file where an administrator may put it, beside the program: the server is down.
dead_options >"$installed/my.cnf"
log "log-on, with the server down"
"$wine" wineboot >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(cat "$work/wineboot.log")"
wait_for 30 has_window "$error_title" || fail "no error box after log-on"
[ "$(launchers | wc -l)" -eq 1 ] || fail "not one launcher running: $(launchers | tr '\n' ' ')"
first=$(window_process "$error_title")
started=$(command_line "$first")
[ "$started" = "$install_dir"'\Sartelo.exe --wall' ] || fail "the launcher started $started"
no_window "$board_title" || fail "a board with the server down"
# The server is back; whoever stands at the wall screen presses OK, the board ends with 1.
live_options >"$installed/my.cnf"
dismiss_box "$error_title"
wait_for 20 process_gone "$first" || fail "the board did not end after its error box"
ended_at=$(now)
wait_for 40 some boards || fail "the board was not started again after it ended with 1"
restarted_at=$(now)
delay=$(awk -v a="$ended_at" -v b="$restarted_at" 'BEGIN { printf "%.1f", b - a }')
# (The end is seen a little late, as Wine lets go of the process: a start seen sooner than
# 8 s after it is no delay of 10 s.)
awk -v d="$delay" 'BEGIN { exit !(d >= 8) }' || fail "started again $delay s after it ended: the restart delay is 10 s"
wait_for 30 has_window "$board_title" || fail "the board started again showed no board"
[ "$(command_line "$(window_process "$board_title")")" = "$install_dir"'\Sartelo.exe --wall' ] ||
    fail "the board started again is $(command_line "$(window_process "$board_title")")"
log "ended with 1, started again $delay s later, and shows the yard"
close_board
wait_for 20 none launchers || fail "the launcher went on after the board was closed (exit code 0)"
none boards || fail "the board was started again after it was closed"
log "closed (exit code 0): not started again, and the launcher has ended"

# A removal while the wall screen shows the board.
log "log-on, then a silent removal while the board runs"
"$wine" wineboot >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(cat "$work/wineboot.log")"
wait_for 30 has_window "$board_title" || fail "no board after log-on"
run_uninstaller
wait_for 10 none launchers || fail "the launcher runs on after the removal"
wait_for 10 none boards || fail "the board runs on after the removal"
[ "$(files_of "$installed")" = my.cnf ] || fail "left in $install_dir, besides the option file: $(files_of "$installed" | tr '\n' ' ')"
[ -z "$(find "$installed" -mindepth 1 -type d)" ] || fail "folders left in $install_dir"
left=$(new_mentions file | grep -vxF "$installed" || true)
[ -z "$left" ] || fail "left in the prefix: $left"
left=$(new_mentions registry)
[ -z "$left" ] || fail "left in the registry: $left"
rm -rf "$installed"
log "the removal stopped the board and its launcher, and left only the administrator's option file"
