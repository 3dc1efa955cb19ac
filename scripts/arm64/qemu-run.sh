#!/usr/bin/env bash
# Runs an arm64 program of the board's here, under qemu-user:
#
#   scripts/arm64/qemu-run.sh SYSROOT PROGRAM [ARGUMENT...]
#
# SYSROOT is the folder of Debian's arm64 packages that scripts/arm64/build.sh made. qemu
# takes the program's loader and libraries from there (-L): it looks there for the paths that
# a program opens, but not for those it only asks about (access, stat), so Qt is given its
# plugins' folder by its real path. SARTELO_QEMU_PRELOAD, where set, is an arm64 library
# loaded into the program first (the tests' qemu-no-pidfd, tests/support/tools). The
# program keeps this process's id and exit status.
set -euo pipefail
sysroot=$1
shift
environment=(-E "QT_PLUGIN_PATH=$sysroot/usr/lib/aarch64-linux-gnu/qt6/plugins")
[ -n "${SARTELO_QEMU_PRELOAD:-}" ] && environment+=(-E "LD_PRELOAD=$SARTELO_QEMU_PRELOAD")
exec qemu-aarch64-static -L "$sysroot" "${environment[@]}" "$@"
