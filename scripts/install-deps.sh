#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the tests and the demo need and the
# machine does not have yet. Safe to run again: it installs nothing that is there.
#   install-deps.sh [PACKAGE...]   those packages instead (scripts/windows/install-deps.sh)
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb-screensaver0-dev libxcb-dpms0-dev
    libmariadb-dev mariadb-server mariadb-client
    fonts-wine
    xvfb xdotool x11-utils x11-xserver-utils xauth imagemagick libxfixes3
    # dbus-x11 is dbus-launch, with which a program would have a bus autolaunched: the
    # check that the board has none started needs it there to prove anything.
    python3 openssl dbus-daemon dbus-x11
    # Reading whole screenshots of the board at every display scale (board-shot.py).
    python3-numpy python3-scipy
    nftables iproute2
    dpkg-dev file desktop-file-utils lintian
    # The translations: qt_add_translations (qt6-tools-dev), lupdate and lrelease
    # (qt6-l10n-tools), and Qt's own texts in Portuguese (qt6-translations-l10n).
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    # A clock of its own for the real board in one check, which lets it live through a
    # midnight within seconds (--overdue's marks follow it).
    faketime
    # The month-long benchmark counts its X resources as the X server does (X-Resource).
    libbenchmark-dev valgrind libxcb-res0-dev
    # The check of every shell script of the repository, which git lists.
    shellcheck git
    # Wayland: Qt's platform for it, the idle-inhibit protocol's client code (generated with
    # wayland-scanner from wayland-protocols' description) on Qt's own connection, reached
    # through Qt's platform interface (qt6-base-private-dev); and for the checks, compositors
    # with a headless back end, their screenshots and an idle watcher.
    qt6-wayland libwayland-dev wayland-protocols qt6-base-private-dev
    sway grim swayidle
)
[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# The server package is only used privately by our scripts; keep its service from starting.
if [ ! -e /usr/sbin/policy-rc.d ] && [ -z "$sudo" ]; then
    printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d && chmod +x /usr/sbin/policy-rc.d
    trap 'rm -f /usr/sbin/policy-rc.d' EXIT
fi
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
