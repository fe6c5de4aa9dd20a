#!/usr/bin/env bash
# Installs what is missing on Debian 12, builds, and then either starts the
# program against the built-in simulated ECU ("demo") or runs every test
# under AddressSanitizer and UndefinedBehaviorSanitizer ("test").
set -euo pipefail

mode=${1:-}
case "$mode" in
  demo|test) ;;
  *) echo "usage: $0 demo|test" >&2; exit 2 ;;
esac

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

packages=(cmake make g++ pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libjpeg-dev
          libgtest-dev libgmock-dev)
# The installation report needs a font for its PDF; the tests read it back
# with poppler-utils.
packages+=(fonts-dejavu-core)
[ "$mode" = demo ] && packages+=(qt6-qpa-plugins)
[ "$mode" = test ] && packages+=(poppler-utils)

. "$top/scripts/install_missing.sh"
install_missing "${packages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)

if [ "$mode" = test ]; then
  build="$top/build/test"
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQUOREL_SANITIZE=ON -DQUOREL_TESTS=ON
  cmake --build "$build" -j "$jobs"
  cd "$build"
  export QT_QPA_PLATFORM=offscreen
  ctest --output-on-failure --timeout 300
else
  build="$top/build/release"
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUOREL_TESTS=OFF
  cmake --build "$build" -j "$jobs" --target QuorelGAS QuorelSim QLoader
  # The program folder is the working folder: the demo gets one of its own.
  work="$top/build/demo-work"
  mkdir -p "$work"
  # Language files belong in its "Language" folder, the rest beside the program.
  mkdir -p "$work/Language"
  for f in "$top"/data/*; do
    case "$f" in
      *.lng) cp -n "$f" "$work/Language/" ;;
      *) [ -e "$f" ] && cp -n "$f" "$work/" ;;
    esac
  done
  cd "$work"
  exec "$build/QuorelGAS" --demo
fi
