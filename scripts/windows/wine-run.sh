#!/usr/bin/env bash
# Runs a program of the Windows build under Wine: ctest's emulator for the Windows tests,
# and the way the Windows checks start Sartelo.exe.
#
#   wine-run.sh PROGRAM.exe [ARG...]
#
# Runs in $WINEPREFIX (scripts/windows/test.sh makes one of its own) on $DISPLAY. The
# folders that the tests find the test server through are handed on as Windows paths.
set -euo pipefail

wine=${SARTELO_WINE64:-/usr/lib/wine/wine64}
program=$1
shift

# Wine sees the machine's whole file system as drive Z:.
to_windows() {
    case "$1" in
    /*) printf 'Z:%s' "${1//\//\\}" ;;
    *) printf '%s' "$1" ;;
    esac
}
for name in MARIADB_HOME SARTELO_TEST_SERVER_DIR; do
    [ -n "${!name:-}" ] && export "$name=$(to_windows "${!name}")"
done
export WINEDEBUG=${WINEDEBUG:--all}

# A program of the build folder itself (a test, draw-cars) has no DLLs beside it, as the
# gathered Sartelo/ folder has: it loads them from where the build linked them, the Windows
# builds of Qt and of the client library, and the compiler's own runtime. The build's cache
# names the first two; Qt finds its platform plugin beside its own DLLs' folder.
dll_folders() {
    local cache=$1 qt client runtime
    qt=$(sed -n 's|^Qt6_DIR:PATH=\(.*\)/lib/cmake/Qt6$|\1|p' "$cache")
    client=$(sed -n 's|^pkgcfg_lib_MARIADB_libmariadb:FILEPATH=||p' "$cache")
    [ -n "$qt" ] && echo "$qt/bin"
    [ -n "$client" ] && dirname "$client"
    for runtime in libstdc++-6.dll libwinpthread-1.dll; do
        # The compiler of mingw-w64.cmake.
        runtime=$(x86_64-w64-mingw32-g++-posix -print-file-name="$runtime")
        [ -f "$runtime" ] && (cd "$(dirname "$runtime")" && pwd -P)
    done
}
cache=$(dirname "$program")/CMakeCache.txt
if [ -f "$cache" ]; then
    path=
    while read -r folder; do
        path+="${path:+;}$(to_windows "$folder")"
    done < <(dll_folders "$cache")
    export WINEPATH="$path${WINEPATH:+;$WINEPATH}"
fi

case "$(basename "$program")" in
tst_*)
    # Wine loses a console program's output into a pipe: Qt Test writes it to a file instead.
    # Nor does Wine's own output go to the caller's pipe: the Wine server and the services
    # that the first program starts inherit it and keep it open until they end, seconds
    # after the test, and ctest waits for that. The next test would then start a server
    # anew, and Wine gather the machine's fonts again: about 10 s a program.
    out=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-wine-test.XXXXXX")
    trap 'rm -rf "$out"' EXIT
    status=0
    "$wine" "$program" "$@" -o "$(to_windows "$out/log"),txt" >"$out/wine" 2>&1 || status=$?
    cat "$out/log" 2>/dev/null || true
    cat "$out/wine" >&2
    exit "$status"
    ;;
*)
    exec "$wine" "$program" "$@"
    ;;
esac
