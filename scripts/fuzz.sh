#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer and leak detection) in build/fuzz, then runs
# each one for SECONDS (default 600) on a copy of its seed corpus and prints
# one line per target. Exit status 1 when any target crashed, hung, leaked
# or ran out of memory; the input that did it is kept in build/fuzz/findings.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail

seconds=${1:-600}
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS] [TARGET...]" >&2; exit 2 ;;
esac
shift || true

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

packages=(cmake make clang libclang-rt-14-dev pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libjpeg-dev)
. "$top/scripts/install_missing.sh"
install_missing "${packages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
build="$top/build/fuzz"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g" \
      -DQUOREL_FUZZ=ON -DQUOREL_TESTS=OFF "${launcher[@]}" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$top"/fuzz/Fuzz_*.cpp; do
    name=$(basename "$f" .cpp)
    targets+=("$(echo "${name#Fuzz_}" | tr '[:upper:]' '[:lower:]')")
  done
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
runs="$build/runs"
findings="$build/findings"
mkdir -p "$runs" "$findings"
failed=0
printf '%-10s %10s %6s %6s  %s\n' target runs cov ft result
for t in "${targets[@]}"; do
  corpus="$runs/$t/corpus"
  mkdir -p "$corpus" "$findings/$t"
  [ -d "$top/fuzz/corpus/$t" ] && cp -n "$top/fuzz/corpus/$t"/* "$corpus/" 2>/dev/null || true
  dict=()
  [ -f "$top/fuzz/dict/$t.dict" ] && dict=("-dict=$top/fuzz/dict/$t.dict")
  log="$runs/$t/log"
  status=0
  "$build/fuzz/fuzz_$t" "$corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -malloc_limit_mb=1024 -max_len=65536 -detect_leaks=1 -print_final_stats=1 \
      -artifact_prefix="$findings/$t/" >"$log" 2>&1 || status=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  if [ "$status" -eq 0 ]; then
    result="nothing found"
  else
    failed=1
    kind=$(grep -o -m1 -E 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer): [a-z-]+|runtime error|deadly signal|timeout|out-of-memory' "$log" | head -1)
    result="FOUND (${kind:-exit $status}): $(ls -t "$findings/$t" | head -1), log $log"
  fi
  printf '%-10s %10s %6s %6s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit $failed
