#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# One bounded fuzz run: the seed corpus is read but never written (new
# inputs go to a scratch directory that is removed afterwards), a crashing
# input is kept in the findings directory, and no display is reachable, so
# nothing under test may need one.
# Usage: fuzz/run.sh FUZZER SEED_DIR FINDINGS_DIR [LIBFUZZER_FLAG...]
set -u
fuzzer=$1 seeds=$2 findings=$3
shift 3
[ -d "$seeds" ] || { echo "run.sh: no seed corpus at $seeds" >&2; exit 2; }
mkdir -p "$findings" || exit 2
work=$(mktemp -d "${TMPDIR:-/tmp}/trevalo-fuzz.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
env -u DISPLAY "$fuzzer" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$findings/$(basename "$fuzzer")-" "$@" "$work" "$seeds"
