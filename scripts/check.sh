#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, then builds and runs every test headless: a
# plain build (build/), a build under AddressSanitizer and UBSan
# (build-asan/) and, when fuzz/ exists, short fuzz runs (build-fuzz/).
# Any failure ends the script with a non-zero status.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
src=$(pwd)
jobs=$(nproc)
passed=0
failed=0
stage="installing packages"

summary() {
  local rc=$?
  echo
  if [ "$rc" -eq 0 ]; then
    echo "check: every stage passed"
  else
    echo "check: FAILED while $stage (status $rc)"
  fi
  echo "check: $passed passed, $failed failed"
}
. scripts/xserver.sh
xvfb_pid=""
xvfb_dir=""
cleanup() {
  [ -n "$xvfb_pid" ] && stop_server "$xvfb_pid"
  [ -n "$xvfb_dir" ] && rm -rf "$xvfb_dir"
  return 0
}
trap 'summary; cleanup' EXIT

bash scripts/deps.sh

# A display of our own for anything that wants one; GUI tests still start
# their own servers through tests/xrun.
stage="starting Xvfb"
xvfb_dir=$(mktemp -d "${TMPDIR:-/tmp}/check-xvfb.XXXXXX")
mkfifo "$xvfb_dir/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$xvfb_dir/displayfd" \
  >"$xvfb_dir/log" 2>&1 &
xvfb_pid=$!
read -r -t 30 num <"$xvfb_dir/displayfd" || { cat "$xvfb_dir/log" >&2; exit 1; }
export DISPLAY=:$num

# Runs ctest in a build directory and adds its counts to the totals.
run_ctest() {
  local dir=$1
  shift
  local log=$dir/check-ctest.log rc=0
  (cd "$dir" && ctest --no-tests=error --output-on-failure "$@") 2>&1 | tee "$log" || rc=$?
  local line
  line=$(grep -E '[0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  fi
  return "$rc"
}

stage="building build/"
cmake -S . -B build -DTREVALO_WERROR=ON
cmake --build build -j"$jobs"
stage="testing build/"
run_ctest build -j"$jobs"

# Any sanitizer finding fails its test; only tests/lsan.supp is suppressed
# (the tests set LSAN_OPTIONS and UBSAN_OPTIONS themselves, to the same).
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$src/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage="building build-asan/"
cmake -S . -B build-asan -DTREVALO_SANITIZE=ON -DTREVALO_WERROR=ON
cmake --build build-asan -j"$jobs"
stage="testing build-asan/"
run_ctest build-asan -j"$jobs"

if [ -f fuzz/CMakeLists.txt ]; then
  stage="building build-fuzz/"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTREVALO_FUZZ=ON -DTREVALO_TESTS=OFF \
    -DTREVALO_BENCH=OFF
  cmake --build build-fuzz -j"$jobs"
  stage="fuzzing in build-fuzz/"
  run_ctest build-fuzz -L fuzz
fi
stage="finishing"
