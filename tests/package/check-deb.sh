#!/usr/bin/env bash
# shellcheck disable=SC2119  # start_x takes a screen size only where a check needs another
# Checks of the Debian package as installed software.
#
#   check-deb.sh build DEB_DIR CPACK_CONFIG    build the package with CPack into DEB_DIR
#   check-deb.sh contents DEB_DIR VERSION      what the package holds and declares
#   check-deb.sh board DEB_DIR                 the unpacked program shows a yard and closes
#   check-deb.sh restart-unit DEB_DIR          the systemd unit's restart brings the board up
#   check-deb.sh restart-autostart DEB_DIR     so does the autostart entry's command
#   check-deb.sh autostart-uninstalled DEB_DIR the autostart entry's loop ends once the program is gone
#   check-deb.sh lintian DEB_DIR               lintian reports no error and no warning
#   check-deb.sh least-privilege DEB_DIR       the board under the README's read-only account
#
# The GUI checks unpack the package with dpkg -x into a throwaway root and run the program
# from there, under their own Xvfb against their own private database server.
set -euo pipefail

scenario=$1
deb_dir=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_root=$(cd "$here/../.." && pwd)
scripts="$source_root/scripts"
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-deb.XXXXXX")
db="$work/db"
root="$work/root"
board_pid=""
loop_pid=""
xvfb_pid=""

# The restart loops and the boards they started, then the X server, then the database.
cleanup() {
    stop_process "$loop_pid" "$board_pid"
    stop_x
    db_server stop "$db" >/dev/null 2>&1 || true
    rm -rf "$work"
}

# shellcheck source=SCRIPTDIR/../support/tools/x-session.sh
. "$here/../support/tools/x-session.sh"
trap cleanup EXIT

the_deb() {
    local debs=("$deb_dir"/*.deb)
    { [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ]; } || fail "expected one .deb in $deb_dir"
    echo "${debs[0]}"
}

unpack() {
    dpkg -x "$(the_deb)" "$root"
    program="$root/usr/bin/Sartelo"
    [ -x "$program" ] || fail "no usr/bin/Sartelo in the package"
}

# KEY=value of a desktop entry's [Desktop Entry] group, or of a unit file's sections.
entry_value() { # entry_value FILE KEY
    sed -n "s/^$2=//p" "$1" | head -n 1
}

# A starting server deletes every "#sql*" file in its tmpdir, and mariadb-install-db's
# bootstrap server takes TMPDIR for it: ours sets up in a folder of its own, out of the
# way of the other tests' servers.
db_server() {
    mkdir -p "$work/db-tmp"
    TMPDIR="$work/db-tmp" "$scripts/db-server.sh" "$@"
}

start_db() {
    db_server start "$db" "deb-$RANDOM-secret" >/dev/null
    "$scripts/db-sql.sh" "$db" -e "CREATE DATABASE tolmara CHARACTER SET utf8mb4"
    "$scripts/db-sql.sh" "$db" tolmara < "$source_root/tests/fixtures/schema.sql"
    "$scripts/db-sql.sh" "$db" tolmara < "$source_root/tests/fixtures/sample-yard.sql"
}

# The board's client library reads only the option files we point it at: the CI account's
# own ~/.my.cnf, if any, stays out of the way behind a throwaway HOME.
board_env() { # board_env OPTION_DIR COMMAND...
    local options=$1; shift
    mkdir -p "$work/home"
    HOME="$work/home" MARIADB_HOME="$options" "$@"
}

# A package for another architecture runs here through its build's emulator (the arm64
# package under qemu-user): SARTELO_PROGRAM_EMULATOR, the command and its first arguments.
read -r -a emulator <<<"${SARTELO_PROGRAM_EMULATOR:-}"

# The PATH that the autostart entry's loop runs with: the package's bin, and the few tools
# the loop itself runs, linked into a folder of the test's own. None of the machine's own bin
# folders, where a Sartelo installed system-wide would be found once the package's is gone.
entry_path() {
    local tools="$work/entry-tools" tool
    mkdir -p "$tools"
    for tool in sh sleep; do
        ln -sf "$(command -v "$tool")" "$tools/$tool"
    done
    echo "$root/usr/bin:$tools"
}

start_board() { # start_board OPTION_DIR
    board_env "$1" "${emulator[@]}" "$program" >"$work/board.log" 2>&1 &
    board_pid=$!
}

# The board's caption is the menu entry's name; the error boxes carry the program's name.
board_title() { entry_value "$root/usr/share/applications/sartelo.desktop" Name; }
error_title="Sartelo"

# The open order's purple car (#800080 in the car pictures) is on the screen.
purple_car_shown() {
    local pixels
    pixels=$(import -window root -depth 8 rgb:- 2>/dev/null |
        python3 -c 'import sys; d = sys.stdin.buffer.read(); print(sum(1 for i in range(0, len(d) - 2, 3) if d[i:i+3] == b"\x80\x00\x80"))')
    [ "$pixels" -ge 200 ]
}

# The board is up with the yard on it, and stays up through a refresh with no error box.
check_board_shows_yard() { # check_board_shows_yard PID
    local title
    title=$(board_title)
    wait_for 20 has_window "$title" || fail "the board window \"$title\" did not appear"
    sleep 6 # the first read is the first 5-second tick
    wait_for 10 purple_car_shown || fail "the open order's purple car is not on the screen"
    no_window "$error_title" || fail "an error box is open: $(cat "$work/board.log" 2>/dev/null)"
    running "$1" || fail "the board ended"
}

close_board() {
    local board
    board=$(windows "$(board_title)" | head -n 1)
    [ -n "$board" ] || fail "no board window to close"
    python3 "$source_root/tests/app/close-window.py" "$board"
}

case "$scenario" in
build)
    config=$3
    rm -rf "$deb_dir"
    (cd "$(dirname "$config")" && cpack --config "$config" -G DEB -B "$deb_dir") >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    # CMake's warnings (a bad escape in the generated configuration, say) are the build's faults.
    ! grep -q "CMake Warning" "$work/cpack.log" || { cat "$work/cpack.log" >&2; fail "cpack printed a CMake warning"; }
    log "built $(the_deb)"
    ;;

contents)
    version=$3
    deb=$(the_deb)
    dpkg-deb -I "$deb" > "$work/info"
    dpkg-deb -c "$deb" > "$work/list"
    field() { dpkg-deb -f "$deb" "$1"; }

    [ "$(field Package)" = sartelo ] || fail "package name $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "version $(field Version), the project's is $version"
    [ -n "$(field Maintainer)" ] || fail "no Maintainer"
    [[ "$(field Maintainer)" =~ ^[^\<\>]+\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\>$ ]] || fail "the Maintainer, $(field Maintainer), is not \"Name <address>\""
    field Recommends | grep -qw fonts-wine || fail "fonts-wine is not recommended"
    field Recommends | grep -qw qt6-translations-l10n || fail "qt6-translations-l10n (Qt's own texts in Portuguese) is not recommended"

    # Everything in place, owned by root, folders 755, nothing outside /usr.
    expected=(
        ./usr/bin/Sartelo
        ./usr/share/applications/sartelo.desktop
        ./usr/share/doc/sartelo/README.md
        ./usr/share/doc/sartelo/LICENSE
        ./usr/share/doc/sartelo/copyright
        ./usr/share/doc/sartelo/changelog.gz
        ./usr/share/man/man1/Sartelo.1.gz
        ./usr/lib/systemd/user/sartelo.service
        ./usr/share/sartelo/autostart/sartelo.desktop
    )
    sizes=()
    for icon in "$source_root"/assets/icon/icon-*.png; do
        n=$(basename "$icon" .png); n=${n#icon-}
        sizes+=("$n")
        expected+=("./usr/share/icons/hicolor/${n}x${n}/apps/sartelo.png")
    done
    [ ${#sizes[@]} -ge 6 ] || fail "found only ${#sizes[@]} icon sizes in assets/icon"
    for path in "${expected[@]}"; do
        grep -q " $path\$" "$work/list" || fail "$path is not in the package"
    done
    grep -Eq '^-rwxr-xr-x root/root .* \./usr/bin/Sartelo$' "$work/list" || fail "usr/bin/Sartelo is not an executable of root's"
    bad=$(grep -v ' root/root ' "$work/list" || true)
    [ -z "$bad" ] || fail "entries not owned by root: $bad"
    bad=$(grep '^d' "$work/list" | grep -v '^drwxr-xr-x ' || true)
    [ -z "$bad" ] || fail "folders not 755: $bad"
    bad=$(awk '{print $6}' "$work/list" | grep -Ev '^\./(usr/.*)?$' || true)
    [ -z "$bad" ] || fail "files outside /usr: $bad"

    # No option file, and no password anywhere: neither a password= line outside the
    # documentation's examples nor the test server's real password in any byte.
    bad=$(awk '{print $6}' "$work/list" | grep -Ei '\.(cnf|ini)$|my\.cnf' || true)
    [ -z "$bad" ] || fail "option files in the package: $bad"
    unpack
    bad=$(grep -rlEi '^[[:space:]]*password[[:space:]]*=' "$root" --exclude-dir=doc || true)
    [ -z "$bad" ] || fail "password lines in: $bad"
    if [ -n "${SARTELO_TEST_SERVER_DIR:-}" ] && [ -f "$SARTELO_TEST_SERVER_DIR/my.cnf" ]; then
        secret=$(sed -n 's/^password=//p' "$SARTELO_TEST_SERVER_DIR/my.cnf")
        if [ -n "$secret" ]; then
            bad=$(grep -rlaF -- "$secret" "$root" || true)
            [ -z "$bad" ] || fail "the test server's password is in: $bad"
            log "the test server's password is nowhere in the package"
        fi
    fi

    # Depends comes from dpkg-shlibdeps: every library the program links is provided by
    # a package named there.
    depends=$(field Depends)
    [ -n "$depends" ] || fail "Depends is empty"
    readelf -d "$program" > "$work/dynamic"
    ! grep -Eq '\((RPATH|RUNPATH)\)' "$work/dynamic" || fail "the program carries a library search path: $(grep -E 'RPATH|RUNPATH' "$work/dynamic")"
    libraries=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' "$work/dynamic")
    depend_names=$(tr ',|' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//; s/:.*//')
    # Fails unless Depends names one of OWNERS (one a line), the packages that hold WHAT.
    depends_names_one_of() { # depends_names_one_of WHAT OWNERS
        local owner
        [ -n "$2" ] || fail "no installed package holds $1"
        for owner in $2; do
            grep -qxF "$owner" <<<"$depend_names" && return 0
        done
        fail "$1 comes from $(tr '\n' ' ' <<<"$2"), which Depends does not name: $depends"
    }
    for library in $libraries; do
        owners=$(dpkg -S "*/$library" 2>/dev/null |
            awk -F': ' -v l="/$library" 'substr($2, length($2) - length(l) + 1) == l { print $1 }' |
            tr ',' '\n' | sed 's/^ *//; s/:.*//' | sort -u || true)
        depends_names_one_of "$library" "$owners"
    done
    # The client library loads its login plugins (ed25519, MySQL 8's caching_sha2_password,
    # sha256_password) from its plugin folder at run time, out of dpkg-shlibdeps' sight: the
    # package that holds them must be named too. (On Debian 12 it is libmariadb3 itself.)
    for plugin in client_ed25519.so caching_sha2_password.so sha256_password.so; do
        owners=$(dpkg -S "*/plugin/$plugin" 2>/dev/null | grep -i mariadb | sed 's/: .*//; s/:[^,]*//g' |
            tr ',' '\n' | sed 's/^ *//' | sort -u || true)
        depends_names_one_of "the client plugin $plugin" "$owners"
    done
    # Qt loads its platform plugin at run time too: X11's (xcb), and Wayland's, which a Wayland
    # session gets (qt6-wayland); the packages that hold them must be named as well.
    for plugin in libqxcb.so libqwayland-generic.so; do
        owners=$(dpkg -S "*/plugins/platforms/$plugin" 2>/dev/null | sed 's/: .*//; s/:[^,]*//g' |
            tr ',' '\n' | sed 's/^ *//' | sort -u || true)
        depends_names_one_of "Qt's platform plugin $plugin" "$owners"
    done
    log "Depends: $depends"

    # The icons are the drawn ones, each at its size.
    for n in "${sizes[@]}"; do
        installed="$root/usr/share/icons/hicolor/${n}x${n}/apps/sartelo.png"
        cmp -s "$installed" "$source_root/assets/icon/icon-$n.png" || fail "the ${n}x$n icon is not assets/icon/icon-$n.png"
        [ "$(identify -format '%wx%h' "$installed")" = "${n}x$n" ] || fail "the ${n}x$n icon is $(identify -format '%wx%h' "$installed")"
    done

    # The desktop entries are valid and point at what the package holds.
    for entry in "$root/usr/share/applications/sartelo.desktop" "$root/usr/share/sartelo/autostart/sartelo.desktop"; do
        if command -v desktop-file-validate >/dev/null; then
            out=$(desktop-file-validate "$entry" 2>&1) || fail "$entry: $out"
            [ -z "$out" ] || fail "$entry: $out"
        fi
        icon=$(entry_value "$entry" Icon)
        [ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "$entry: no icon named $icon"
    done
    exec_name=$(entry_value "$root/usr/share/applications/sartelo.desktop" Exec | cut -d' ' -f1)
    [ -x "$root/usr/bin/$exec_name" ] || fail "the menu entry runs $exec_name, not in usr/bin"

    # The systemd user unit, as systemd reads it, where systemd is installed. systemd would
    # find the bare ExecStart name in /usr/bin; here it names the unpacked program instead.
    unit="$root/usr/lib/systemd/user/sartelo.service"
    if command -v systemd-analyze >/dev/null; then
        mkdir -p "$work/verify" "$work/runtime"
        chmod 700 "$work/runtime"
        exec_start=$(entry_value "$unit" ExecStart)
        [ "${exec_start%% *}" = "$(basename "$program")" ] || [ "${exec_start%% *}" = /usr/bin/Sartelo ] ||
            fail "the unit runs $exec_start"
        sed "s|^ExecStart=[^ ]*|ExecStart=$program|" "$unit" > "$work/verify/sartelo.service"
        verified=0
        out=$(XDG_RUNTIME_DIR="$work/runtime" systemd-analyze verify --user "$work/verify/sartelo.service" 2>&1) || verified=$?
        if grep -q "Failed to initialize manager" <<<"$out"; then
            log "systemd-analyze cannot run here, the unit file was not verified: $out"
        else
            { [ "$verified" -eq 0 ] && [ -z "$out" ]; } || fail "systemd-analyze verify: $out"
            log "systemd-analyze verify: clean"
        fi
        # The targets it names are systemd's own.
        for key in After PartOf WantedBy; do
            for target in $(entry_value "$unit" "$key"); do
                [ -e "/usr/lib/systemd/user/$target" ] || [ -e "/lib/systemd/user/$target" ] ||
                    fail "$key=$target is not a systemd user unit"
            done
        done
    else
        log "systemd-analyze is not installed: the unit file was not verified"
    fi
    # The changelog's latest entry is this version's.
    latest=$(zcat "$root/usr/share/doc/sartelo/changelog.gz" | head -n 1)
    [[ "$latest" == "sartelo ($version) "* ]] || fail "the changelog's latest entry is \"$latest\", the package is $version"
    # The manual page reads without a warning and covers what it should.
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/Sartelo.1.gz" 2>&1 >"$work/man.txt") ||
        fail "man failed: $out"
    [ -z "$out" ] || fail "the manual page: $out"
    # shellcheck disable=SC2088  # the page's own words, "~/.my.cnf", not this account's file
    for topic in --wall --help --version "[sartelo]" "~/.my.cnf" DISPLAY "EXIT STATUS" \
        /usr/lib/systemd/user/sartelo.service /usr/share/sartelo/autostart/sartelo.desktop "Sartelo $version"; do
        grep -qF -- "$topic" "$work/man.txt" || fail "the manual page does not mention $topic"
    done
    # Every relative link of the installed README leads to a file the package installs.
    links=$(grep -o '\]([^)#][^)]*)' "$root/usr/share/doc/sartelo/README.md" | sed 's/^](//; s/)$//' | grep -v '://' || true)
    for link in $links; do
        [ -f "$root/usr/share/doc/sartelo/$link" ] || fail "the installed README links $link, which the package does not install"
    done
    # The autostart entry is not run where the program is not installed.
    [ "$(entry_value "$root/usr/share/sartelo/autostart/sartelo.desktop" TryExec)" = Sartelo ] ||
        fail "the autostart entry has no TryExec=Sartelo"
    # The unit does not start again a program that is gone: 203 is systemd's status for a
    # program it could not execute.
    prevent=" $(entry_value "$unit" RestartPreventExitStatus) "
    [[ "$prevent" == *" 203 "* ]] || fail "the unit restarts a program systemd cannot find (RestartPreventExitStatus=${prevent# })"
    # The README's words for the entry and the unit are theirs.
    readme="$root/usr/share/doc/sartelo/README.md"
    grep -qF -- "\`$(entry_value "$root/usr/share/sartelo/autostart/sartelo.desktop" Exec)\`" "$readme" ||
        fail "the README does not quote the autostart entry's command as it is shipped"
    for key in Restart RestartSec RestartPreventExitStatus; do
        grep -qF -- "\`$key=$(entry_value "$unit" "$key")\`" "$readme" || fail "the README does not give the unit's $key as shipped"
    done
    grep -qF -- "\`Sartelo --wall\`" "$readme" || fail "the README does not say the unit runs Sartelo --wall"
    log "contents, control fields, desktop entries and unit in order"
    ;;

board)
    unpack
    start_x
    start_db
    start_board "$db"
    check_board_shows_yard "$board_pid"
    # Docks and task bars match the window to its menu entry by its class.
    wm_class=$(entry_value "$root/usr/share/applications/sartelo.desktop" StartupWMClass)
    board=$(windows "$(board_title)" | head -n 1)
    xprop -id "$board" WM_CLASS | grep -q "\"$wm_class\"\$" ||
        fail "the window's class, $(xprop -id "$board" WM_CLASS), is not the menu entry's $wm_class"
    close_board
    wait_for 10 ended "$board_pid" || fail "the program did not end after its window was closed"
    rc=$(exit_code_of "$board_pid"); board_pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0"
    log "the unpacked program showed the yard, refreshed, and ended with 0 when closed"
    ;;

restart-unit | restart-autostart)
    unpack
    start_x
    # A server that is down as the board starts: set up, then stopped.
    start_db
    db_server kill "$db"
    attempts="$work/attempts"
    : > "$attempts"
    export HOME="$work/home" MARIADB_HOME="$db"
    mkdir -p "$HOME"
    if [ "$scenario" = restart-unit ]; then
        # What systemd does with the unit, with no user session to run it: start ExecStart,
        # and while Restart= says so for how it ended, start it again RestartSec later.
        unit="$root/usr/lib/systemd/user/sartelo.service"
        restart=$(entry_value "$unit" Restart)
        restart_sec=$(entry_value "$unit" RestartSec)
        exec_start=$(entry_value "$unit" ExecStart)
        case "$restart_sec" in
        *ms) delay=$(awk -v v="${restart_sec%ms}" 'BEGIN { print v / 1000 }') ;;
        *min) delay=$(( ${restart_sec%min} * 60 )) ;;
        *s) delay=${restart_sec%s} ;;
        *) delay=$restart_sec ;;
        esac
        [[ "$delay" =~ ^[0-9]+(\.[0-9]+)?$ ]] || fail "cannot read RestartSec=$restart_sec"
        awk -v d="$delay" 'BEGIN { exit !(d > 0 && d <= 30) }' || fail "RestartSec=$restart_sec: the wall screen would wait too long"
        [ "$restart" = on-failure ] || fail "Restart=$restart, expected on-failure"
        read -r -a exec_words <<<"$exec_start"
        case "${exec_words[0]}" in
        /*) exec_path="$root${exec_words[0]}" ;;
        *) exec_path="$root/usr/bin/${exec_words[0]}" ;;
        esac
        [ -x "$exec_path" ] || fail "ExecStart=$exec_start is not in the package"
        [ "${exec_words[*]:1}" = "--wall" ] || fail "ExecStart=$exec_start: the unit is for wall screens, expected --wall"
        (
            while :; do
                rc=0
                "$exec_path" "${exec_words[@]:1}" >>"$work/board.log" 2>&1 || rc=$?
                echo "$rc" >> "$attempts"
                [ "$rc" -eq 0 ] && exit 0 # on-failure: a clean end stays ended
                sleep "$delay"
            done
        ) &
        loop_pid=$!
        wait_after=$delay
    else
        # The autostart entry's command, as the session runs it, with the package's bin on PATH.
        entry="$root/usr/share/sartelo/autostart/sartelo.desktop"
        exec_line=$(entry_value "$entry" Exec)
        mapfile -t argv < <(python3 -c 'import shlex, sys; print("\n".join(shlex.split(sys.argv[1])))' "$exec_line")
        [ ${#argv[@]} -ge 1 ] || fail "the autostart entry has no Exec"
        [[ "$exec_line" == *"Sartelo --wall"* ]] || fail "the autostart entry does not start the wall screen: $exec_line"
        PATH=$(entry_path) "${argv[@]}" >>"$work/board.log" 2>&1 &
        loop_pid=$!
        wait_after=10 # the shipped loop waits 10 seconds
    fi

    wait_for 20 has_window "$error_title" || fail "no error box while the server is down: $(cat "$work/board.log")"
    no_window "$(board_title)" || fail "the board was shown with the server down"
    log "server down: error box"
    db_server restart "$db"
    log "server up"
    # Someone at the wall screen presses OK; the program ends with 1 and is started again.
    dismiss_box "$error_title"
    wait_for $((${wait_after%.*} + 20)) has_window "$(board_title)" || fail "the board did not come up after the server did: $(cat "$work/board.log")"
    if [ "$scenario" = restart-unit ]; then
        [ "$(cat "$attempts")" = 1 ] || fail "the runs so far ended with: $(tr '\n' ' ' < "$attempts")"
    fi
    board=$(xdotool getwindowpid "$(windows "$(board_title)" | head -n 1)")
    [ -n "$board" ] || fail "the board window names no process"
    check_board_shows_yard "$board"
    close_board
    wait_for 10 ended "$loop_pid" || fail "the board was started again after its window was closed"
    rc=$(exit_code_of "$loop_pid"); loop_pid=""
    [ "$rc" -eq 0 ] || fail "the restart loop ended with $rc"
    if [ "$scenario" = restart-unit ]; then
        [ "$(tr '\n' ' ' < "$attempts")" = "1 0 " ] || fail "the runs ended with: $(tr '\n' ' ' < "$attempts")"
    fi
    log "failed start with the server down, up on the next start once the server was, closed for good"
    ;;

lintian)
    command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh)"
    # Every error and warning fails; informational notes do not.
    rc=0
    out=$(lintian --fail-on error,warning "$(the_deb)" 2>&1) || rc=$?
    out=$(grep -v '^running with root privileges is not recommended!$' <<<"$out" || true)
    [ "$rc" -eq 0 ] || fail "lintian, exit code $rc: $out"
    bad=$(grep -E '^[EW]: ' <<<"$out" || true)
    [ -z "$bad" ] || fail "lintian: $bad"
    log "lintian: no error, no warning"
    ;;

autostart-uninstalled)
    # The autostart entry's loop as the session runs it, with the server down; the program
    # is removed while its error box is up, as apt remove would. Once the box goes, the loop
    # must end at its next start, 10 seconds on, instead of trying a missing program every 10
    # seconds.
    unpack
    start_x
    start_db
    db_server kill "$db"
    export HOME="$work/home" MARIADB_HOME="$db"
    mkdir -p "$HOME"
    exec_line=$(entry_value "$root/usr/share/sartelo/autostart/sartelo.desktop" Exec)
    mapfile -t argv < <(python3 -c 'import shlex, sys; print("\n".join(shlex.split(sys.argv[1])))' "$exec_line")
    PATH=$(entry_path) "${argv[@]}" >>"$work/board.log" 2>&1 &
    loop_pid=$!
    wait_for 20 has_window "$error_title" || fail "no error box while the server is down: $(cat "$work/board.log")"
    rm "$program"
    dismiss_box "$error_title"
    wait_for 20 ended "$loop_pid" ||
        fail "the loop goes on with the program gone ($(count_windows "$error_title") error boxes up): $(cat "$work/board.log")"
    rc=$(exit_code_of "$loop_pid"); loop_pid=""
    [ "$rc" -eq 0 ] || fail "the loop ended with $rc"
    ! grep -q "not found" "$work/board.log" || fail "the loop tried the missing program: $(cat "$work/board.log")"
    log "program removed: the autostart loop ended after its last run, exit code 0"
    ;;

least-privilege)
    unpack
    start_x
    start_db
    # The account exactly as the README creates it.
    secret="board-$RANDOM$RANDOM"
    sql=$(awk '/^```sql$/ { on = 1; block = ""; next } on && /^```$/ { if (block ~ /CREATE USER/) { printf "%s", block; exit } on = 0; next } on { block = block $0 "\n" }' "$source_root/README.md")
    [ -n "$sql" ] || fail "no CREATE USER block in the README"
    grep -q "'the-password'" <<<"$sql" || fail "the README's block has no 'the-password' to replace"
    user=$(grep -o "CREATE USER '[^']*'@'127.0.0.1'" <<<"$sql" | head -n 1 | cut -d"'" -f2)
    [ -n "$user" ] || fail "the README creates no account for 127.0.0.1, where the board connects from"
    "$scripts/db-sql.sh" "$db" <<<"${sql//the-password/$secret}"

    # Its grants are SELECT on the three tables and nothing else.
    "$scripts/db-sql.sh" "$db" -N -B -e "SHOW GRANTS FOR '$user'@'127.0.0.1'" | sed 's/ IDENTIFIED BY PASSWORD .*//' | sort > "$work/grants"
    cat > "$work/expected-grants" <<EOF
GRANT SELECT ON \`tolmara\`.\`cadcliente\` TO \`$user\`@\`127.0.0.1\`
GRANT SELECT ON \`tolmara\`.\`cadmoeda\` TO \`$user\`@\`127.0.0.1\`
GRANT SELECT ON \`tolmara\`.\`pedido\` TO \`$user\`@\`127.0.0.1\`
GRANT USAGE ON *.* TO \`$user\`@\`127.0.0.1\`
EOF
    diff "$work/expected-grants" "$work/grants" >&2 || fail "the README's account has other grants than SELECT on the three tables"

    # Its option file, readable by its owner only, in a folder of its own.
    options="$work/options"
    mkdir -p "$options"
    (
        umask 077
        printf '[sartelo]\nport=%s\nuser=%s\npassword=%s\n' "$(cat "$db/port")" "$user" "$secret" > "$options/my.cnf"
    )
    [ "$(stat -c %a "$options/my.cnf")" = 600 ] || fail "the option file is not 600"

    "$scripts/db-sql.sh" "$db" -e "SET GLOBAL log_output='TABLE'; SET GLOBAL general_log=1"
    start_board "$options"
    check_board_shows_yard "$board_pid"
    close_board
    wait_for 10 ended "$board_pid" || fail "the program did not end after its window was closed"
    rc=$(exit_code_of "$board_pid"); board_pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0"
    "$scripts/db-sql.sh" "$db" -e "SET GLOBAL general_log=0"

    # Everything the account's sessions sent: the session set-up, the board's statement, quit.
    "$scripts/db-sql.sh" "$db" -N -B -e "
        SELECT l.thread_id, l.command_type, REPLACE(REPLACE(CONVERT(l.argument USING utf8mb4), '\r', ' '), '\n', ' ')
        FROM mysql.general_log l
        WHERE l.thread_id IN (SELECT thread_id FROM mysql.general_log
                              WHERE command_type = 'Connect' AND CONVERT(argument USING utf8mb4) LIKE '$user@%')
        ORDER BY l.event_time" > "$work/sent"
    [ -s "$work/sent" ] || fail "the general log has nothing from $user"
    statement_start="select pedido.vlliquido, cadcliente.codcli"
    # The session's own set-up: the sql_mode without ONLY_FULL_GROUP_BY, for this session only.
    session_setup="SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), ',ONLY_FULL_GROUP_BY,', ','))"
    selects=0
    setups=0
    limits=0
    while IFS=$'\t' read -r _ command argument; do
        case "$command" in
        Connect | Quit) ;;
        Query)
            shopt -s nocasematch
            if [[ "$argument" == "$statement_start"* ]]; then
                selects=$((selects + 1))
            elif [[ "$argument" == "$session_setup" ]]; then
                setups=$((setups + 1))
            elif [[ "$argument" =~ ^(SET\ NAMES\ |SELECT\ @@) ]]; then
                :
            elif [[ "$argument" =~ ^SET\ SESSION\ max_statement_time\ =\ [0-9]+$ ]]; then
                limits=$((limits + 1))
            elif [[ "$argument" =~ ^(KILL\ QUERY\ [0-9]+|SHOW\ PROCESSLIST|SELECT\ USER,\ COMMAND,\ INFO\ FROM\ information_schema\.PROCESSLIST\ WHERE\ ID\ =\ [0-9]+)$ ]]; then
                # A statement given up on is ended on the server: its own session's only,
                # once the process list shows that session running the board's statement.
                :
            else
                fail "the board's account sent: $argument"
            fi
            shopt -u nocasematch
            ;;
        *) fail "the board's account sent a $command command: $argument" ;;
        esac
    done < "$work/sent"
    [ "$selects" -ge 1 ] || fail "the board's statement is not among what the account sent: $(cat "$work/sent")"
    [ "$setups" -ge 1 ] || fail "the session's set-up is not among what the account sent: $(cat "$work/sent")"
    [ "$limits" -ge 1 ] || fail "the session's statement time limit is not among what the account sent: $(cat "$work/sent")"
    log "$(wc -l < "$work/sent") commands from $user, $selects of them the board's statement, $setups the session's set-up, $limits its time limit, nothing else"
    ;;

*)
    fail "unknown scenario"
    ;;
esac
echo "PASS: $scenario"
