#!/usr/bin/env bash
# Makes the Debian package: installs what is missing on Debian 12, checks the
# desktop entry and the AppStream metainfo, builds Release and packs
#   build/package/quorelgas_<version>_<arch>.deb
# Install it with: sudo apt install ./build/package/quorelgas_*.deb
# QUOREL_DEB_RELEASE=N gives the package the Debian revision N (for an
# upgrade of the same program version).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

packages=(cmake make g++ pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libjpeg-dev
          fonts-dejavu-core dpkg-dev file appstream desktop-file-utils)
. "$top/scripts/install_missing.sh"
install_missing "${packages[@]}"

appstreamcli validate --no-net packaging/org.quorel.QuorelGAS.metainfo.xml
desktop-file-validate packaging/org.quorel.QuorelGAS.desktop

jobs=$(nproc 2>/dev/null || echo 2)
build="$top/build/package"
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUOREL_TESTS=OFF \
      -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DQUOREL_DEB_RELEASE="${QUOREL_DEB_RELEASE:-}" "${launcher[@]}"
cmake --build "$build" -j "$jobs" --target QuorelGAS QLoader QuorelSim help_documents
rm -f "$build"/quorelgas_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/quorelgas_*.deb)
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
echo "Package: $deb"
