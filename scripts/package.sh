#!/usr/bin/env bash
# Makes the Debian package: installs what is missing on Debian 12, checks the
# desktop entry and the AppStream metainfo, builds Release with Debian's
# hardening flags, packs
#   build/package/quorelgas_<version>-<revision>_<arch>.deb
# and checks it with lintian: an error or a warning fails the script.
# Install it with: sudo apt install ./build/package/quorelgas_*.deb
# The version is the program's, the Debian revision that of the newest entry
# of packaging/changelog (add an entry there for a new package).
# JOBS=N builds with N jobs (default: the number of processors).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

packages=(cmake make g++ pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libjpeg-dev
          fonts-dejavu-core fonts-liberation2 dpkg-dev file appstream desktop-file-utils help2man lintian)
. "$top/scripts/install_missing.sh"
install_missing "${packages[@]}"

appstreamcli validate --no-net packaging/org.quorel.QuorelGAS.metainfo.xml
desktop-file-validate packaging/org.quorel.QuorelGAS.desktop

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
build="$top/build/package"
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Debian's build flags (hardening, fortified functions, read-only
# relocations bound at start, no build paths), without debug information:
# the packed programs are stripped.
flag() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g \
    dpkg-buildflags --get "$1"
}
cppflags=$(flag CPPFLAGS)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUOREL_TESTS=OFF -DQUOREL_MAN_PAGES=ON \
      -DCMAKE_C_FLAGS="$(flag CFLAGS) $cppflags" -DCMAKE_CXX_FLAGS="$(flag CXXFLAGS) $cppflags" \
      -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" \
      -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${launcher[@]}"
cmake --build "$build" -j "$jobs" --target QuorelGAS QLoader QuorelSim quorel_man_pages quorel_package_docs \
      help_documents
rm -f "$build"/quorelgas_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/quorelgas_*.deb)
dpkg-deb --field "$deb"
dpkg-deb --contents "$deb"
echo "Package: $deb"

# Debian's own check of the package: errors and warnings fail the script,
# the informational tags are shown.
echo "lintian:"
lintian --fail-on error,warning --display-info "$deb"
echo "lintian: no error, no warning"
