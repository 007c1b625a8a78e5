#!/usr/bin/env bash
# Installs what is missing, checks that the C++ files keep the tree's style, builds everything
# with warnings as errors and runs every test; then builds the whole test suite again with the
# address and undefined-behaviour sanitizers and runs it, and runs each fuzz target (built with
# clang) for a bounded time. Any failure makes the exit status non-zero. Arguments go to ctest (for example: scripts/test.sh -R e2e).
#   VELDORIN_QUICK=1          only the first build and its tests
#   VELDORIN_FUZZ_SECONDS=60  time for each fuzz target (they run side by side)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELDORIN_BUILD_DIR:-$root/build/release}
sanitize=$root/build/sanitize
fuzz=$root/build/fuzz
fuzz_seconds=${VELDORIN_FUZZ_SECONDS:-60}
jobs=$(nproc)

section() { printf '\n=== %s\n' "$*"; }

"$root/scripts/install-deps.sh"

section "Style (clang-format 14, .clang-format)"
"$root/scripts/check-style.sh"

section "Build and tests"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDORIN_WERROR=ON
cmake --build "$build"
(cd "$build" && ctest --output-on-failure -j "$jobs" "$@")

if [[ "${VELDORIN_QUICK:-0}" == 1 ]]; then
  exit 0
fi

section "Sanitizer build (address, undefined behaviour) and tests"
cmake -S "$root" -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELDORIN_WERROR=ON \
  -DVELDORIN_SANITIZE=ON -DVELDORIN_BENCH=OFF
cmake --build "$sanitize"
(
  cd "$sanitize"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # The programs in the terminal tests end through exit() with curses' memory still held, and
  # curses itself drops a little when it refuses a terminal: leaks are checked in the others.
  ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 ctest --output-on-failure -j "$jobs" -LE e2e "$@"
  ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1 ctest --output-on-failure -j "$jobs" -L e2e "$@"
)

section "Fuzz targets, ${fuzz_seconds} s each"
CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDORIN_WERROR=ON \
  -DVELDORIN_FUZZ=ON -DVELDORIN_SANITIZE=ON -DVELDORIN_BENCH=OFF
cmake --build "$fuzz" --target fuzz_targets
# The menu program's target saves ARRAY.VLD often: a memory file system keeps fsync cheap.
scratch=${TMPDIR:-/tmp}
if [[ -d /dev/shm && -w /dev/shm ]]; then scratch=/dev/shm; fi
targets=()
for program in "$fuzz"/tests/fuzz/fuzz_*; do targets+=("$(basename "$program")"); done
runs=$fuzz/runs
rm -rf "$runs"
mkdir -p "$runs"
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  mkdir -p "$runs/$name"
  # New inputs go to the run's own directory; the committed seeds are only read.
  # The status is written whatever the target's end, so that a finding is reported, not lost.
  (
    status=0
    cd "$runs" && TMPDIR=$scratch "$fuzz/tests/fuzz/$target" "$runs/$name" "$root/tests/fuzz/corpus/$name" \
      -max_total_time="$fuzz_seconds" -max_len=512 -timeout=25 -print_final_stats=1 \
      >"$runs/$name.log" 2>&1 || status=$?
    echo "$status" >"$runs/$name.status"
  ) &
done
wait

failed=0
printf '%-14s %12s %10s %8s  %s\n' target executions "exec/s" seconds result
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  status=$(cat "$runs/$name.status" 2>/dev/null || echo "none")
  executions=$(sed -n 's/^stat::number_of_executed_units: //p' "$runs/$name.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: //p' "$runs/$name.log")
  # A target that stopped on a finding never says "Done": its row says so, and the table goes on.
  elapsed=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$runs/$name.log" | grep -o '[0-9]* second' | cut -d' ' -f1 || true)
  result=ok
  if [[ "$status" != 0 ]]; then
    result="FAILED (exit $status), see $runs/$name.log"
    failed=1
  fi
  printf '%-14s %12s %10s %8s  %s\n' "$name" "${executions:-?}" "${rate:-?}" "${elapsed:-?}" "$result"
done
if ((failed)); then
  for target in "${targets[@]}"; do
    name=${target#fuzz_}
    if [[ "$(cat "$runs/$name.status")" != 0 ]]; then
      section "fuzz_$name"
      grep -v '^#[0-9]' "$runs/$name.log" | head -60
    fi
  done
  exit 1
fi
