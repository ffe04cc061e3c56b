#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Closing the main window while a search runs ends the program at once,
# with status 0, and leaves no process of its session behind: with a diff
# that never answers, and with large identical files that the search's
# own threads are reading (for their bytes in project mode, for their keys
# in library mode).
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
hanging_diff
mkdir -p "$work/h1/d" "$work/h2/d" "$work/l1" "$work/l2"
for i in 1 2 3 4; do
  echo 1 >"$work/h1/d/f$i"
  ln -s nowhere "$work/h2/d/f$i"  # a pair diff must decide
  truncate -s 32G "$work/l1/big$i" "$work/l2/big$i"  # sparse: no room taken
done

# close_case WHAT PATH ARGS...: the program started in a session of its
# own with --run, its window closed once the search is under way.
close_case() {
  local what=$1 path=$2
  shift 2
  PATH=$path setsid "$TREVALO_BINARY" --run "$@" >"$work/out" 2>"$work/err" &
  app_pid=$!
  main=$(find_window "Trevalo - v1.6")
  sleep 1.5  # the search is reading or waiting by now
  kill -0 "$app_pid" 2>/dev/null || fail "$what: the search ended before the close"
  echo "$what:"
  close_in_session "$what" "$main"
}

close_case "a diff that never answers, project mode" "$bin:$PATH" --project "$work/h1" "$work/h2"
[ -s "$work/started" ] || fail "the hanging diff never ran"
close_case "a diff that never answers, library mode" "$bin:$PATH" --library "$work/h1" "$work/h2"
close_case "large identical files, project mode" "$PATH" --project "$work/l1" "$work/l2"
close_case "large identical files, library mode" "$PATH" --library "$work/l1" "$work/l2"
