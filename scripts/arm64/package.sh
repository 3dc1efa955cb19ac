#!/usr/bin/env bash
# Builds the Debian package for arm64 (sartelo_VERSION_arm64.deb): installs what is missing,
# cross-builds the board in build-arm64/ (or $BUILD_DIR) with scripts/arm64/build.sh, and
# packs it with CPack into its packages/ folder, its Depends found by dpkg-shlibdeps in the
# arm64 packages it was built against. Prints the path of the .deb, and only that, on
# standard output; on the arm64 computer:
#   sudo apt install ./sartelo_VERSION_arm64.deb
# SARTELO_DEBIAN_MAINTAINER="Name <address>" names the Maintainer, as for scripts/package.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$root/build-arm64}")
out="$build/packages"

BUILD_DIR="$build" "$root/scripts/arm64/build.sh" >&2
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out") >&2
ls "$out"/*.deb
