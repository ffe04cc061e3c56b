#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real program under X: --ignore-all-space on the command line reaches
# the lone diff window, whose title says so, and the w key takes it away
# and gives it back.
. "$(dirname "$0")/common.sh"

printf 'a b\n\tc\n' >"$work/left.txt"
printf 'a  b\n        c\n' >"$work/right.txt"
title="$work/left.txt -vs- $work/right.txt"

# find_window fails inside $( ) only there: an empty id is the failure here.
expect_title() {
  local id
  id=$(find_window "$1")
  [ -n "$id" ] || fail "no window titled '$1' $2"
  [ -z "${diffwin:-}" ] || [ "$id" = "$diffwin" ] || fail "another window is titled '$1'"
  diffwin=$id
}

"$TREVALO_BINARY" --compare --ignore-all-space "$work/left.txt" "$work/right.txt" &
app_pid=$!
diffwin=
expect_title "$title [ignoring whitespace]" "at the start"
sleep 0.5
xdotool mousemove --window "$diffwin" 100 100
xdotool key --window "$diffwin" w
expect_title "$title" "after w"
xdotool key --window "$diffwin" w
expect_title "$title [ignoring whitespace]" "after a second w"
close_and_wait "$diffwin"
[ "$app_status" -eq 0 ] || fail "status $app_status after the window was closed"
echo "whitespace: ok"
