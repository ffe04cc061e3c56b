#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The directory view of --compare answers while its pairs are compared:
# Escape closes it, the program ends within 3 s with status 0 and leaves
# no process of its session behind; with a diff that never answers (a
# pair that differs in blanks only, under --ignore-all-space) and with
# large identical files whose bytes are being read.
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
hanging_diff
mkdir -p "$work/h1/d" "$work/h2/d" "$work/l1" "$work/l2"
for i in 1 2 3 4; do
  printf 'a b\n' >"$work/h1/d/f$i"
  printf 'ab\n' >"$work/h2/d/f$i"  # alike but for blanks: diff must decide
  truncate -s 32G "$work/l1/big$i" "$work/l2/big$i"  # sparse: no room taken
done

# close_case WHAT PATH ARGS...: --compare started in a session of its own,
# its window closed while the view's pairs are compared.
close_case() {
  local what=$1 path=$2 win
  shift 2
  PATH=$path setsid "$TREVALO_BINARY" --compare "$@" >"$work/out" 2>"$work/err" &
  app_pid=$!
  win=$(find_window_like " -vs- ")
  sleep 1  # the comparison waits by now
  kill -0 "$app_pid" 2>/dev/null || fail "$what: the comparison ended before the close"
  close_in_session "$what" "$win"
}

close_case "a diff that never answers" "$bin:$PATH" --ignore-all-space -- "$work/h1" "$work/h2"
[ -s "$work/started" ] || fail "the hanging diff never ran"
close_case "large identical files" "$PATH" -- "$work/l1" "$work/l2"
