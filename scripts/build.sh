#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). Under CI, warnings are errors.
# BUILD_TARGETS="T1 T2" builds only those targets (and what they need); else everything.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# CMAKE_EXTRA_ARGS: further arguments for cmake, split at blanks (a later -D wins over these).
read -r -a extra <<<"${CMAKE_EXTRA_ARGS:-}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DSARTELO_WERROR="$werror" "${extra[@]}" >/dev/null
targets=()
for target in ${BUILD_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
