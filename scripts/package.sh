#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, makes a Release build in
# build-package/ (or $BUILD_DIR), and packs it with CPack into its packages/ folder.
# Prints the path of the .deb, and only that, on standard output:
#   sudo apt install "$(bash scripts/package.sh)"
# SARTELO_DEBIAN_MAINTAINER="Name <address>" names whoever builds the package for others as
# its Maintainer (the build folder keeps it for later runs).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build-package}
out="$build/packages"

"$root/scripts/install-deps.sh" >&2
if [ -n "${SARTELO_DEBIAN_MAINTAINER:-}" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DSARTELO_DEBIAN_MAINTAINER="$SARTELO_DEBIAN_MAINTAINER" >/dev/null
fi
BUILD_DIR="$build" BUILD_TYPE=Release CMAKE_EXTRA_ARGS="-DBUILD_TESTING=OFF ${CMAKE_EXTRA_ARGS:-}" \
    "$root/scripts/build.sh" >&2
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out") >&2
ls "$out"/*.deb
