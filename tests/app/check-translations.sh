#!/usr/bin/env bash
# The board's translations are complete, match the code, and are built:
#   check-translations.sh LUPDATE LCONVERT TS_FILES QM_FILES SOURCES
# (each list ;-separated, as CMake gives it). Fails when an entry of a .ts file is
# unfinished, when a text in the code is missing from a .ts file (lupdate would add it
# unfinished) or a .ts file holds a text the code no longer has, or when a .qm file is
# missing from the build or holds fewer translations than its .ts file.
set -euo pipefail

lupdate=$1
lconvert=$2
IFS=';' read -r -a ts_files <<<"$3"
IFS=';' read -r -a qm_files <<<"$4"
IFS=';' read -r -a sources <<<"$5"
work=$(mktemp -d "${TMPDIR:-/tmp}/sartelo-translations.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: translations: $*" >&2; exit 1; }

# The messages of a .ts file, one a line: STATE<TAB>CONTEXT<TAB>SOURCE (line breaks as \n).
messages() {
    python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        translation = message.find("translation")
        state = translation.get("type", "") if translation is not None else "missing"
        if state == "" and not (translation.text or "").strip():
            state = "empty"
        print(f"{state or 'finished'}\t{name}\t{message.findtext('source')!r}")
PY
}

[ ${#ts_files[@]} -ge 1 ] || fail "no .ts files"
for ts in "${ts_files[@]}"; do
    name=$(basename "$ts" .ts)
    messages "$ts" >"$work/$name.committed"
    [ -s "$work/$name.committed" ] || fail "$ts holds no text"
    bad=$(grep -v '^finished	' "$work/$name.committed" || true)
    [ -z "$bad" ] || fail "$ts has entries that are not finished:"$'\n'"$bad"

    # What lupdate makes of the code now, in a copy.
    cp "$ts" "$work/$name.ts"
    "$lupdate" "${sources[@]}" -ts "$work/$name.ts" -no-obsolete -locations none >"$work/lupdate.log" 2>&1 ||
        { cat "$work/lupdate.log" >&2; fail "lupdate failed"; }
    messages "$work/$name.ts" >"$work/$name.current"
    if ! diff <(cut -f2- "$work/$name.committed" | sort) <(cut -f2- "$work/$name.current" | sort) >"$work/diff"; then
        fail "$ts does not match the code's texts (< only in the file, > only in the code; run the update_translations target):"$'\n'"$(cat "$work/diff")"
    fi

    qm=""
    for candidate in "${qm_files[@]}"; do
        [ "$(basename "$candidate" .qm)" = "$name" ] && qm=$candidate
    done
    [ -n "$qm" ] || fail "the build makes no .qm file of $ts"
    [ -f "$qm" ] || fail "$qm is missing from the build"
    "$lconvert" -i "$qm" -o "$work/$name.built.ts" 2>"$work/lconvert.log" || { cat "$work/lconvert.log" >&2; fail "cannot read $qm"; }
    built=$(messages "$work/$name.built.ts" | grep -c '^finished	' || true)
    expected=$(wc -l <"$work/$name.committed")
    [ "$built" -eq "$expected" ] || fail "$qm holds $built translations, $ts $expected"
    echo "$name: $expected texts, every one translated, matching the code, built into $(basename "$qm")"
done
echo "PASS: translations"
