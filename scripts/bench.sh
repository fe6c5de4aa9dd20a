#!/usr/bin/env bash
# Builds in Release and runs every benchmark in bench/, then prints one
# table: each measure, its figure, its goal and whether it holds.
#   bash scripts/bench.sh [--link-seconds N]
# Exit status 0 when every measure holds, 1 when one does not, 2 on bad usage.
set -euo pipefail

link_seconds=30
while [ $# -gt 0 ]; do
  case "$1" in
    --link-seconds) link_seconds=${2:?}; shift 2 ;;
    -h|--help) sed -n 2,5p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: $0 [--link-seconds N]" >&2; exit 2 ;;
  esac
done

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# fuse3 and libfuse3-dev: the slow share of the client archive benchmark.
packages=(cmake make g++ gcc pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libjpeg-dev fuse3 libfuse3-dev)
. "$top/scripts/install_missing.sh"
install_missing "${packages[@]}"

build="$top/build/bench"
benches=(QuorelStartBench QuorelLinkBench QuorelClientArchiveBench QuorelOscilloscopeBench
         QuorelLoaderBench QuorelCalibrationGraphBench)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUOREL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target QuorelSim "${benches[@]}"

# The client archive on a slow share: a FUSE pass-through that waits
# share_delay_us in every call, built here from bench/.
share_delay_us=2000
delayed_folder="$build/quorel-delayed-folder"
cc -O2 -Wall -o "$delayed_folder" "$top/bench/Quorel_Delayed_Folder.c" $(pkg-config --cflags --libs fuse3)
archive_work="$build/archive-bench"
mounted=()
unmount_all() {
  local m
  for m in "${mounted[@]}"; do fusermount3 -u "$m" 2>/dev/null || umount "$m" 2>/dev/null || true; done
}
trap unmount_all EXIT
# Each size on the local disk, then through the delayed mount of the same
# files; where FUSE cannot mount, the benchmark delays its own file-system
# calls by the same time instead (and says so in its label).
archive_runs() {
  local files label source mount
  for files in 10000 100000; do
    label=$(printf "%'d" "$files" 2>/dev/null || echo "$files")
    source="$archive_work/clients-$files"
    mount="$archive_work/share-$files"
    mkdir -p "$source" "$mount"
    run QuorelClientArchiveBench --files "$files" --write "$source" --label "$label clients, local disk"
    if "$delayed_folder" "$source" "$mount" "$share_delay_us" -o default_permissions 2>>"$log" \
       && mountpoint -q "$mount"; then
      mounted+=("$mount")
      run QuorelClientArchiveBench --files "$files" --write "$source" --read "$mount" \
          --call-delay-us "$share_delay_us" --label "$label clients, share ($share_delay_us us a call, FUSE)"
      fusermount3 -u "$mount" || true
    else
      echo "(FUSE cannot mount here: the share's delay is simulated in the archive's file-system calls)" | tee -a "$log"
      run QuorelClientArchiveBench --files "$files" --write "$source" --simulated \
          --call-delay-us "$share_delay_us" --label "$label clients, share ($share_delay_us us a call, simulated)"
    fi
  done
}

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QUOREL_BINARY_DIR="$build"
log="$build/bench.log"
: > "$log"
failed_runs=()
run() {
  local name=$1; shift
  echo "== $name $*" | tee -a "$log"
  if ! "$build/$name" "$@" 2>&1 | tee -a "$log"; then
    failed_runs+=("$name")
  fi
}
run QuorelStartBench
run QuorelLinkBench "$build/QuorelSim" --seconds "$link_seconds"
archive_runs
run QuorelOscilloscopeBench
run QuorelLoaderBench
run QuorelCalibrationGraphBench

echo
results=$(grep -P '^RESULT\t' "$log" || true)
if [ -z "$results" ]; then
  echo "no results: see $log" >&2
  exit 1
fi
{
  printf 'Measure\tFigure\tGoal\tHolds\n'
  printf '%s\n' "$results" | cut -f2-
} | awk -F'\t' '{ for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
      END { for (r = 1; r <= NR; r++) printf "%-*s  %*s  %-*s  %s\n", w[1], cell[r, 1], w[2], cell[r, 2],
                                              w[3], cell[r, 3], cell[r, 4] }'
echo "(full output: $log)"

if printf '%s\n' "$results" | cut -f5 | grep -qx no; then
  exit 1
fi
if [ ${#failed_runs[@]} -gt 0 ]; then
  echo "benchmarks that failed to run: ${failed_runs[*]}" >&2
  exit 1
fi
exit 0
