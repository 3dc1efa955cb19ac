#!/usr/bin/env bash
# Every shell script of the repository passes shellcheck, at its default severity (notes
# included): the files that git knows of, committed or not yet (ignored ones aside), whose
# name ends in .sh or whose first line runs a shell.
#   check-shell.sh [SOURCE_DIR]
set -euo pipefail
root=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../..}" && pwd)
cd "$root"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || {
    echo "FAIL: shell scripts: $root is no git checkout, so its scripts cannot be listed" >&2
    exit 1
}

scripts=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue # listed, but deleted in the working tree
    case "$file" in
    *.sh) scripts+=("$file") ;;
    *) head -n 1 "$file" | grep -qE '^#!(/usr)?/bin/(env +)?(ba|da)?sh( |$)' && scripts+=("$file") ;;
    esac
done < <(git ls-files -z --cached --others --exclude-standard)
[ ${#scripts[@]} -gt 0 ] || { echo "FAIL: shell scripts: none found" >&2; exit 1; }

# -x follows the files a script sources, where its directive names them.
if ! shellcheck -x "${scripts[@]}"; then
    echo "FAIL: shell scripts: shellcheck has the findings above" >&2
    exit 1
fi
echo "shell scripts: ${#scripts[@]} checked, shellcheck quiet"
