#!/usr/bin/env bash
# Installs, with apt-get, what the Windows build and its checks under Wine need on top of
# what scripts/install-deps.sh installs: MinGW-w64 with the posix thread model (the one
# with std::thread), Wine, NSIS, the tools that unpack Debian's source packages, Qt's own
# Portuguese texts that the program ships, and the Brazilian and US English locales that the
# checks run Wine in (Wine takes Windows' language from the C library's locale). Safe to run
# again: it installs nothing that is there.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

"$here/../install-deps.sh" \
    mingw-w64 gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix \
    wine64 nsis \
    dpkg-dev xz-utils qt6-translations-l10n locales

for name in pt_BR en_US; do
    locale -a | grep -qx "$name.utf8" && continue
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "install-deps: making the locale $name.UTF-8"
    $sudo localedef -i "$name" -f UTF-8 "$name.UTF-8"
done
