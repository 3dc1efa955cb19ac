#!/usr/bin/env bash
# Installs, with apt-get, what the arm64 build and its checks under qemu-user need on top of
# what scripts/install-deps.sh installs: Debian's cross compilers for arm64, and qemu-user
# to run arm64 programs here. All of it is this machine's own architecture: the arm64
# libraries are never installed on the machine, but unpacked into a folder of their own
# (scripts/arm64/build.sh). Safe to run again: it installs nothing that is there.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

"$here/../install-deps.sh" crossbuild-essential-arm64 qemu-user-static dpkg-dev lintian
