#!/usr/bin/env bash
# Installs, with apt-get, what the Windows build and its checks under Wine need on top of
# what scripts/install-deps.sh installs: MinGW-w64 with the posix thread model (the one
# with std::thread), Wine, NSIS, and the tools that unpack Debian's source packages. Safe
# to run again: it installs nothing that is there.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

"$here/../install-deps.sh" \
    mingw-w64 gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix \
    wine64 nsis \
    dpkg-dev xz-utils
