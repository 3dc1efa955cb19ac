#!/usr/bin/env bash
# The board for 64-bit ARM Linux (arm64), cross-built on this Debian amd64 machine:
#
#   scripts/arm64/build.sh
#
# makes a Release build, with its tests, in build-arm64/ (or $BUILD_DIR), which
# scripts/arm64/package.sh packs and scripts/arm64/test.sh runs under qemu-user.
#
# It is built against Debian's own arm64 packages of this machine's release: Qt, the MariaDB
# client library and the C library with everything they need, fetched with apt-get from this
# machine's own apt sources and unpacked (never installed) into a folder outside the clone,
# ~/.cache/sartelo-arm64 (or $SARTELO_ARM64_CACHE), under a name made of the packages'
# versions, which later runs reuse. Beside it, a dpkg database of those packages alone tells
# dpkg-shlibdeps which package each library comes from, as the machine's own does on amd64.
# Qt's build tools (moc, rcc, uic, lrelease) are the host's, of the same version.
#
# SARTELO_DEBIAN_MAINTAINER="Name <address>" names the Debian package's Maintainer, as for
# scripts/package.sh.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$root/build-arm64}")
cache=${SARTELO_ARM64_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sartelo-arm64}
toolchain=$here/aarch64-linux-gnu.cmake
multiarch=aarch64-linux-gnu

log() { echo "arm64/build: $*" >&2; }
die() { echo "arm64/build: $*" >&2; exit 1; }

"$root/scripts/install-deps.sh" >&2
"$here/install-deps.sh" >&2
mkdir -p "$cache"
# One run at a time per cache: a second run waits for the first, then finds what it made.
exec {cache_lock}>"$cache/.lock"
flock "$cache_lock"

# --- Debian's arm64 packages, through an apt state of our own ----------------------------

# The machine's own apt sources, read for arm64 alone into lists of our own, with an empty
# package state: apt picks every package the build needs, down to the C library, and the
# machine's own packages, lists and architectures stay as they are.
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/none"
: >>"$apt_dir/status"
apt_options=(-o APT::Architecture=arm64 -o APT::Architectures::=arm64
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Dir::State::status=$apt_dir/status"
             -o "Dir::Etc::Preferences=$apt_dir/none/preferences" -o "Dir::Etc::PreferencesParts=$apt_dir/none"
             -o Debug::NoLocking=1)
# The cache may be in a home folder that apt's own download account cannot enter.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o APT::Sandbox::User=root)

# What the board and its tests build against, and what they need to run under qemu-user:
# Qt's platforms (xcb, offscreen), and the board's font (Tahoma, with Wine's fonts), since a
# program there sees this folder's fonts. Qt's Wayland platform, which the package depends
# on, for its contents' check. Wayland's client library, its protocols'
# descriptions and Qt's platform interface build the idle inhibitor.
packages=(
    libc6-dev libstdc++-12-dev
    qt6-base-dev libgl-dev libxcb-screensaver0-dev libxcb-dpms0-dev libmariadb-dev
    libwayland-dev wayland-protocols qt6-base-private-dev
    qt6-qpa-plugins qt6-wayland fonts-wine
)

apt-get "${apt_options[@]}" update -qq || die "apt-get update for arm64 failed"
# The packages apt would unpack, with their versions: their files' names in apt's cache, and
# what the folder is named after.
plan=$(apt-get "${apt_options[@]}" install -s -qq --no-install-recommends "${packages[@]}") ||
    die "apt cannot find the arm64 packages: $plan"
debs=$(sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*\[\([a-z0-9]*\)\]).*$/\1_\2_\3.deb/p' <<<"$plan" | sed 's/:/%3a/' | sort)
[ -n "$debs" ] || die "apt names no arm64 package to fetch"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-debian}")
key=$(sha256sum <<<"$debs" | cut -c1-12)
prefix=$cache/$codename-arm64-$key
sysroot=$prefix/root
admin=$prefix/dpkg

make_sysroot() {
    local archives=$apt_dir/cache/archives deb name package arch
    log "unpacking $(wc -l <<<"$debs") arm64 packages into $sysroot (once)"
    apt-get "${apt_options[@]}" install --download-only -y -qq --no-install-recommends "${packages[@]}" >/dev/null ||
        die "cannot fetch the arm64 packages"
    rm -rf "$prefix"
    mkdir -p "$sysroot" "$admin/info" "$admin/updates"
    printf 'amd64\narm64\n' >"$admin/arch"
    # The database's layout where a Multi-Arch: same package's files are named PACKAGE:ARCH.
    echo 1 >"$admin/info/format"
    : >"$admin/status"
    while read -r name; do
        deb=$archives/$name
        [ -f "$deb" ] || die "apt did not fetch $name"
        dpkg-deb -x "$deb" "$sysroot"
        # The package as installed, in the database of this folder alone: its files under
        # the folder's own path, and its symbols and shlibs files.
        package=$(dpkg-deb -f "$deb" Package)
        arch=$(dpkg-deb -f "$deb" Architecture)
        [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] && package=$package:$arch
        {
            dpkg-deb -f "$deb" Package Architecture Multi-Arch Version Maintainer Provides Depends Pre-Depends Source Description
            echo "Status: install ok installed"
            echo
        } >>"$admin/status"
        dpkg-deb --fsys-tarfile "$deb" | tar -t | sed "s|^\.||; s|/\$||; s|^|$sysroot|" >"$admin/info/$package.list"
        mkdir -p "$prefix/control"
        rm -rf "$prefix/control/$package"
        dpkg-deb -e "$deb" "$prefix/control/$package"
        for file in symbols shlibs; do
            [ -f "$prefix/control/$package/$file" ] && cp "$prefix/control/$package/$file" "$admin/info/$package.$file"
        done
    done <<<"$debs"
    rm -rf "$prefix/control"
    # The folders of older versions are of no further use (this run holds the cache's lock).
    find "$cache" -mindepth 1 -maxdepth 1 -name '*-arm64-*' ! -path "$prefix" -exec rm -rf {} +
    apt-get "${apt_options[@]}" clean
    # Links to absolute paths would lead out of the folder, into this machine's own files.
    while IFS= read -r -d '' link; do
        target=$(readlink "$link")
        ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
    done < <(find "$sysroot" -type l -lname '/*' -print0)
    touch "$prefix/.complete"
}

[ -f "$prefix/.complete" ] || make_sysroot
log "arm64 packages: $prefix"

# --- The board ----------------------------------------------------------------------------

# The host's Qt tools must be Qt's same version.
host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)
arm64_qt=$(sed -n 's/^qt6-base-dev_\([^_]*\)_arm64\.deb$/\1/p' <<<"$debs" | sed 's/%3a/:/')
[ "$arm64_qt" = "$host_qt" ] || die "Qt for arm64 is $arm64_qt, the host's Qt tools $host_qt"

export SARTELO_ARM64_SYSROOT=$sysroot
# The arm64 libraries' pkg-config files alone, never the host's.
export PKG_CONFIG_LIBDIR=$sysroot/usr/lib/$multiarch/pkgconfig:$sysroot/usr/share/pkgconfig
export PKG_CONFIG_SYSROOT_DIR=$sysroot
unset PKG_CONFIG_PATH
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# The package's Maintainer, as scripts/package.sh takes it (the build folder keeps it).
maintainer=()
[ -n "${SARTELO_DEBIAN_MAINTAINER:-}" ] && maintainer=(-DSARTELO_DEBIAN_MAINTAINER="$SARTELO_DEBIAN_MAINTAINER")
# Debian's arm64 Qt was built on arm64, and would look for its tools there: Qt6HostInfo
# points it at the host's instead.
host_cmake=/usr/lib/x86_64-linux-gnu/cmake
# A build folder configured against another folder of packages (one of older versions, now
# gone) starts afresh: its cache holds that folder's paths.
mkdir -p "$build"
if [ "$(cat "$build/packages-folder" 2>/dev/null)" != "$prefix" ]; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
    echo "$prefix" >"$build/packages-folder"
fi
# shellcheck disable=SC2086  # CMAKE_EXTRA_ARGS is a list of words
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" -DQt6HostInfo_DIR="$host_cmake/Qt6HostInfo" \
    -DSARTELO_DEBIAN_DPKG_DATABASE="$admin" "${maintainer[@]}" \
    -DSARTELO_WERROR="$werror" ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$(nproc)" >&2
