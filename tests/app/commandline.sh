#!/usr/bin/env bash
# shellcheck disable=SC2119  # start_x takes a screen size only where a check needs another
# The program's command line, as a user meets it: each case of the table below is run with
# no display at all, with a DISPLAY that names no X server, and on a real one (Xvfb).
#   commandline.sh PROGRAM VERSION
set -euo pipefail

program=$1
version=$2
scenario=commandline
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-commandline.XXXXXX")
xvfb_pid=""

cleanup() {
    stop_x
    release_unused_display
    rm -rf "$work"
}
# shellcheck source=SCRIPTDIR/../support/tools/x-session.sh
. "$here/../support/tools/x-session.sh"
trap cleanup EXIT

usage_en="Usage: Sartelo [--wall]"
usage_pt="Uso: Sartelo [--wall]"

# the user's language settings | arguments | displays it holds for | exit code | stream |
# its first line | its second line
# The displays: "any", or only "none" or only "unreachable" (where there is a display, those
# arguments open the board: the end-to-end checks' business). @DISPLAY@ is the one named.
cases=(
    "LANG=C.UTF-8|--help|any|0|stdout|$usage_en|Shows the service orders in the workshop's yard."
    "LANG=C.UTF-8|-h|any|0|stdout|$usage_en|"
    "LANG=C.UTF-8|--version|any|0|stdout|Sartelo $version|"
    "LANG=C.UTF-8|--wall --version|any|0|stdout|Sartelo $version|"
    "LANG=C.UTF-8|--no-such-option|any|2|stderr|Sartelo: unknown option '--no-such-option'|$usage_en"
    "LANG=C.UTF-8|--wall yard|any|2|stderr|Sartelo: unexpected argument 'yard'|$usage_en"
    "LANG=C.UTF-8|-platform|any|2|stderr|Sartelo: option '-platform' needs a value|$usage_en"
    "LANG=C.UTF-8|-reverse --help|any|0|stdout|$usage_en|"
    "LANG=pt_BR.UTF-8|--help|any|0|stdout|$usage_pt|Mostra as ordens de serviço no pátio da oficina."
    "LANG=pt_BR.UTF-8|--no-such-option|any|2|stderr|Sartelo: opção desconhecida '--no-such-option'|$usage_pt"
    "LANGUAGE=pt_BR:en LANG=C.UTF-8|--help|any|0|stdout|$usage_pt|"
    "LC_ALL=pt_BR.UTF-8 LANG=C.UTF-8|--help|any|0|stdout|$usage_pt|"
    "LC_MESSAGES=pt_BR.UTF-8 LANG=C.UTF-8|--help|any|0|stdout|$usage_pt|"
    "LC_ALL=C.UTF-8 LC_MESSAGES=pt_BR.UTF-8|--help|any|0|stdout|$usage_en|"
    "LANG=pt_PT.UTF-8|--help|any|0|stdout|$usage_en|"
    "LANG=de_DE.UTF-8|--help|any|0|stdout|$usage_en|"
    "LANG=C.UTF-8||none|1|stderr|Sartelo: no display to open: DISPLAY is not set|"
    "LANG=C.UTF-8|--wall|none|1|stderr|Sartelo: no display to open: DISPLAY is not set|"
    "LANG=pt_BR.UTF-8||none|1|stderr|Sartelo: não há tela para abrir: DISPLAY não está definido|"
    "LANG=C.UTF-8|--wall|unreachable|1|stderr|Sartelo: cannot open the display '@DISPLAY@' (DISPLAY)|"
    "LANG=pt_BR.UTF-8||unreachable|1|stderr|Sartelo: não foi possível abrir a tela '@DISPLAY@' (DISPLAY)|"
)

# A display that no X server has, and none of ours takes while the cases run.
hold_unused_display

failures=0
run_cases() { # run_cases DISPLAY-KIND [DISPLAY]
    local kind=$1 display=${2:-} row language arguments holds rc stream first second got_rc out words settings
    for row in "${cases[@]}"; do
        IFS='|' read -r language arguments holds rc stream first second <<<"$row"
        [ "$holds" = any ] || [ "$holds" = "$kind" ] || continue
        first=${first//@DISPLAY@/$display}
        read -r -a words <<<"$arguments"
        read -r -a settings <<<"$language"
        got_rc=0
        # The user's environment and nothing else: no session bus, no platform of a test's.
        env -i PATH="$PATH" HOME="$work" "${settings[@]}" ${display:+DISPLAY="$display"} \
            SARTELO_SUITE_ID="${SARTELO_SUITE_ID:-}" "$program" "${words[@]}" >"$work/stdout" 2>"$work/stderr" ||
            got_rc=$?
        out="$work/$stream"
        local other=stdout
        [ "$stream" = stdout ] && other=stderr
        problem=""
        if [ "$got_rc" != "$rc" ]; then
            problem="exit code $got_rc, expected $rc"
        elif [ "$(sed -n 1p "$out")" != "$first" ]; then
            problem="its $stream begins \"$(sed -n 1p "$out")\", expected \"$first\""
        elif [ -n "$second" ] && [ "$(sed -n 2p "$out")" != "$second" ]; then
            problem="its $stream's second line is \"$(sed -n 2p "$out")\", expected \"$second\""
        elif [ -s "$work/$other" ]; then
            problem="it also wrote to $other: $(head -c 300 "$work/$other")"
        elif [ "$rc" = 1 ] && [ "$(wc -l <"$out")" -ne 1 ]; then
            problem="it wrote $(wc -l <"$out") lines, expected one: $(cat "$out")"
        fi
        if [ -n "$problem" ]; then
            echo "FAIL: $kind display, $language, Sartelo $arguments: $problem" >&2
            failures=$((failures + 1))
        else
            log "$kind display, $language, Sartelo $arguments: exit code $rc, \"$first\""
        fi
    done
}

run_cases none
run_cases unreachable "$unused_display"
start_x
run_cases real "$DISPLAY"
[ "$failures" -eq 0 ] || fail "$failures cases failed"
echo "PASS: $scenario"
