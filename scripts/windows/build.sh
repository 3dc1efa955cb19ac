#!/usr/bin/env bash
# The board for 64-bit Windows, cross-built on Debian with MinGW-w64:
#
#   scripts/windows/build.sh
#
# makes, in build-windows/ (or $BUILD_DIR):
#   Sartelo/                     Sartelo.exe with every DLL it needs and Qt's Portuguese texts,
#                                ready to copy
#   Sartelo-VERSION-setup.exe    the setup program
# and the Windows builds of the tests, which scripts/windows/test.sh runs under Wine.
#
# Qt and the MariaDB client library are built from Debian's own source packages
# (qt6-base, and the libmariadb/ folder of mariadb), fetched through a private apt source
# list made from this machine's own apt sources. Each is built once into a cache outside
# the clone (~/.cache/sartelo-windows, or $SARTELO_WINDOWS_CACHE), under a name made of
# its version and of how it is configured, which later runs reuse.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$root/build-windows}")
cache=${SARTELO_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sartelo-windows}
jobs=$(nproc)
triplet=x86_64-w64-mingw32
toolchain=$here/mingw-w64.cmake

log() { echo "windows/build: $*"; }
die() { echo "windows/build: $*" >&2; exit 1; }

"$root/scripts/install-deps.sh"
"$here/install-deps.sh"
mkdir -p "$cache"
# One build at a time per cache: a second run waits for the first, then finds what it built.
exec {cache_lock}>"$cache/.lock"
flock "$cache_lock"

# --- Debian's sources, through apt sources of our own ------------------------------------

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || die "cannot tell this system's release from /etc/os-release"
apt_dir=$cache/apt
apt_options=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=$apt_dir/none"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
# The cache may be in a home folder that apt's own download account cannot enter.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o APT::Sandbox::User=root)

# The machine's own binary sources of its release's main suite, as source entries: the same
# addresses and keys. Only that suite: the updates and security suites' sources are not
# always there to fetch, and the release's own ones are what its packages were built from.
write_source_list() {
    mkdir -p "$apt_dir/none" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    python3 - "$codename" /etc/apt/sources.list /etc/apt/sources.list.d >"$apt_dir/sources.list" <<'PY'
import glob, os, sys

codename, one_line_file, parts_dir = sys.argv[1:]

def one_line(path):
    with open(path) as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if not words or words[0] != "deb":
                continue
            words = words[1:]
            options = []
            if words and words[0].startswith("["):
                while words and not words[0].endswith("]"):
                    options.append(words.pop(0))
                options.append(words.pop(0))
            if len(words) >= 3 and words[1] == codename:
                yield " ".join(options), words[0], words[2:]

def deb822(path):
    with open(path) as f:
        stanzas = f.read().split("\n\n")
    for stanza in stanzas:
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            key, value = line.split(":", 1)
            fields[key.strip().lower()] = value.split()
        if "deb" not in fields.get("types", []) or fields.get("enabled", ["yes"])[0] == "no":
            continue
        if codename not in fields.get("suites", []):
            continue
        options = f"[signed-by={fields['signed-by'][0]}]" if fields.get("signed-by") else ""
        for uri in fields.get("uris", []):
            yield options, uri, fields.get("components", [])

entries = []
if os.path.exists(one_line_file):
    entries += one_line(one_line_file)
for path in sorted(glob.glob(os.path.join(parts_dir, "*.list"))):
    entries += one_line(path)
for path in sorted(glob.glob(os.path.join(parts_dir, "*.sources"))):
    entries += deb822(path)
for options, uri, components in entries:
    print(" ".join(["deb-src", options, uri, codename] + components).replace("  ", " "))
PY
    [ -s "$apt_dir/sources.list" ] || die "this machine's apt sources name no '$codename' suite to take sources from"
}

apt_ready=
apt_update() {
    [ -n "$apt_ready" ] && return 0
    write_source_list
    apt-get "${apt_options[@]}" update -qq || die "apt-get update of the source list failed"
    apt_ready=yes
}

# source_version PACKAGE: the release's version of a source package.
source_version() {
    apt_update
    apt-get "${apt_options[@]}" source --print-uris "$1/$codename" 2>/dev/null |
        sed -n "s/^'[^']*' $1_\(.*\)\.dsc .*/\1/p" | head -n 1
}

# unpack PACKAGE VERSION DIR: the source package, with Debian's patches, into DIR.
unpack() {
    local package=$1 version=$2 dir=$3 downloads=$cache/downloads
    mkdir -p "$downloads"
    (cd "$downloads" && apt-get "${apt_options[@]}" source -qq --download-only "$package/$codename" >/dev/null) ||
        die "cannot fetch the source of $package $version"
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    # apt has checked every file against the release's signed index. dpkg-source can only
    # check the maintainer's signature with Debian's developer keyring, which is not needed.
    dpkg-source -x "$downloads/${package}_${version#*:}.dsc" "$dir" >"$dir.log" 2>&1 ||
        { cat "$dir.log" >&2; die "cannot unpack $package $version"; }
}

# key TEXT...: a short digest of how a dependency is configured, for its cache's name.
key() { printf '%s\n' "$@" | sha256sum | cut -c1-12; }

# --- Qt: Core, Gui, Widgets, Test and the windows platform --------------------------------

# Built with the host's Qt tools of the same version (moc, rcc, uic), and with Qt's own
# copies of zlib, libpng, PCRE2 and HarfBuzz. Off: what the board does not use, and:
# - tabletevent: Debian's tarball leaves out the Wintab headers it needs;
# - opengl, and dynamicgl with it, or the windows platform does not compile.
# Direct2D stays on: without it the windows platform does not link.
qt_flags=(
    -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_zstd=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_tabletevent=OFF -DFEATURE_pkg_config=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF
)

host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)

# cross_build NAME SOURCE BUILD PREFIX FLAG...: configures, builds and installs a CMake
# project for Windows, with its logs in BUILD's folder and their end shown on failure.
cross_build() {
    local name=$1 source=$2 build=$3 prefix=$4 logs
    shift 4
    logs=$(dirname "$build")
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$logs/configure.log" 2>&1 ||
        { tail -n 40 "$logs/configure.log" >&2; die "$name: the configuration failed"; }
    cmake --build "$build" --parallel "$jobs" >"$logs/build.log" 2>&1 ||
        { grep -B2 -A8 -m5 'error' "$logs/build.log" >&2; die "$name: the build failed"; }
    cmake --install "$build" >/dev/null
}

build_qt() {
    local version=$1 prefix=$2 work=$cache/work/qtbase
    log "building Qt $version for Windows into $prefix (once; about 40 minutes of CPU)"
    rm -rf "$work" "$prefix"
    unpack qt6-base "$version" "$work/src"
    cross_build Qt "$work/src" "$work/build" "$prefix" "${qt_flags[@]}"
    rm -rf "$work"
}

# --- The MariaDB client library (Connector/C) ---------------------------------------------

# TLS through Windows' own Schannel. The authentication a MySQL 8 or MariaDB server asks for
# is built into the library itself, so that nothing is loaded from a plugin folder; the
# plugins that would send the password in the clear or ask at a prompt are left out.
client_flags=(
    -DCMAKE_BUILD_TYPE=Release -DWITH_SSL=SCHANNEL -DWITH_UNIT_TESTS=OFF -DWITH_CURL=OFF
    -DCLIENT_PLUGIN_CACHING_SHA2_PASSWORD=STATIC -DCLIENT_PLUGIN_SHA256_PASSWORD=STATIC
    -DCLIENT_PLUGIN_CLIENT_ED25519=STATIC -DCLIENT_PLUGIN_DIALOG=OFF -DCLIENT_PLUGIN_MYSQL_CLEAR_PASSWORD=OFF
)

build_client() {
    local version=$1 prefix=$2 work=$cache/work/mariadb client_version
    log "building the MariaDB client library of mariadb $version for Windows into $prefix (once)"
    rm -rf "$work" "$prefix"
    unpack mariadb "$version" "$work/src"
    cross_build "the client library" "$work/src/libmariadb" "$work/build" "$prefix" "${client_flags[@]}"
    # Its build installs no pkg-config file on Windows, and names its import library
    # liblibmariadb.dll.a: this one lets the board's build find it as it does on Linux.
    client_version=$(sed -n 's/^#define MARIADB_PACKAGE_VERSION "\(.*\)"/\1/p' "$prefix/include/mariadb/mariadb_version.h")
    mkdir -p "$prefix/lib/pkgconfig"
    cat >"$prefix/lib/pkgconfig/libmariadb.pc" <<PC
prefix=$prefix
includedir=\${prefix}/include/mariadb
libdir=\${prefix}/lib/mariadb

Name: libmariadb
Description: MariaDB Connector/C
Version: $client_version
Libs: -L\${libdir} -llibmariadb
Cflags: -I\${includedir}
PC
    rm -rf "$work"
}

# ensure NAME BUILDER PREFIX VERSION: a dependency in the cache, built there if missing.
ensure() {
    local name=$1 builder=$2 prefix=$3 version=$4
    [ -f "$prefix/.complete" ] && { log "$name $version: from the cache"; return 0; }
    "$builder" "$version" "$prefix"
    touch "$prefix/.complete"
}

qt_version=$(source_version qt6-base)
[ -n "$qt_version" ] || die "no source of qt6-base in '$codename'"
# The host's tools must be Qt's same version.
[ "${qt_version%%+*}" = "${host_qt%%+*}" ] || die "Qt's source is $qt_version, the host's Qt tools $host_qt"
mariadb_version=$(source_version mariadb)
[ -n "$mariadb_version" ] || die "no source of mariadb in '$codename'"

qt_prefix=$cache/qtbase-${qt_version#*:}-$(key "${qt_flags[@]}" "$(cat "$toolchain")")
client_prefix=$cache/libmariadb-${mariadb_version#*:}-$(key "${client_flags[@]}" "$(cat "$toolchain")")
ensure Qt build_qt "$qt_prefix" "$qt_version"
ensure "the client library" build_client "$client_prefix" "$mariadb_version"

# --- The board ----------------------------------------------------------------------------

log "building the board"
export SARTELO_WINDOWS_PREFIX="$qt_prefix;$client_prefix"
# The client library's pkg-config file alone, never the host's libraries.
export PKG_CONFIG_LIBDIR=$client_prefix/lib/pkgconfig
unset PKG_CONFIG_PATH
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# CMAKE_EXTRA_ARGS: further arguments for cmake, split at blanks.
read -r -a extra <<<"${CMAKE_EXTRA_ARGS:-}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$qt_prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DSARTELO_WERROR="$werror" -DSARTELO_WINE="$here/wine-run.sh" "${extra[@]}" >/dev/null
cmake --build "$build" --parallel "$jobs"

# --- The program's folder: Sartelo.exe and what it loads ----------------------------------

dist=$build/Sartelo
rm -rf "$dist"
mkdir -p "$dist/platforms" "$dist/styles"
cp "$build/Sartelo.exe" "$dist/"
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$dist/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$dist/styles/"

# Every DLL that the program and its plugins import, found in the Windows prefixes and the
# compiler's own folders; what is found nowhere there is Windows' own.
dll_dirs=("$qt_prefix/bin" "$client_prefix/lib/mariadb" /usr/lib/gcc/"$triplet"/*-posix "/usr/$triplet/lib")
imports() { "$triplet-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
queue=("$dist/Sartelo.exe" "$dist/platforms/qwindows.dll" "$dist/styles/qwindowsvistastyle.dll")
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for dll in $(imports "$file"); do
        [ -e "$dist/$dll" ] && continue
        for dir in "${dll_dirs[@]}"; do
            if [ -f "$dir/$dll" ]; then
                cp "$dir/$dll" "$dist/"
                queue+=("$dist/$dll")
                break
            fi
        done
    done
done
find "$dist" \( -name '*.exe' -o -name '*.dll' \) -exec "$triplet-strip" --strip-unneeded {} +
cp "$root/LICENSE" "$dist/LICENSE.txt"
# Qt's own texts in Brazilian Portuguese (its standard buttons), from Debian's
# qt6-translations-l10n of the same Qt: where the board's Translations looks for them.
qt_translations=$(dpkg-query -W -f='${Version}' qt6-translations-l10n)
[ "${qt_translations%%-*}" = "${qt_version%%+*}" ] || die "Qt's translations are $qt_translations, Qt $qt_version"
mkdir -p "$dist/translations"
cp /usr/share/qt6/translations/qtbase_pt_BR.qm "$dist/translations/"

# --- The setup program --------------------------------------------------------------------

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/Sartelo-$version-setup.exe
makensis -V2 -WX -DVERSION="$version" -DSOURCE_DIR="$dist" -DICON="$build/packaging/windows/Sartelo.ico" \
    -DOUTFILE="$setup" "$root/packaging/windows/sartelo.nsi"
log "made $setup ($(du -sh "$dist" | cut -f1) installed)"
