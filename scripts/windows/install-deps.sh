#!/usr/bin/env bash
# Installs, with apt-get, what the Windows build and its checks under Wine need on top of
# what scripts/install-deps.sh installs: MinGW-w64 with the posix thread model (the one
# with std::thread), Wine, NSIS, and the tools that unpack Debian's source packages. Safe
# to run again: it installs nothing that is there.
set -euo pipefail

packages=(
    mingw-w64 gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
    wine64 nsis
    dpkg-dev xz-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "windows/install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
