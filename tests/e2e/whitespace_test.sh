#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real program under X: --ignore-all-space on the command line reaches
# the lone diff window, whose title says so, and the w key takes it away
# and gives it back.
. "$(dirname "$0")/common.sh"

printf 'a b\n\tc\n' >"$work/left.txt"
printf 'a  b\n        c\n' >"$work/right.txt"

"$TREVALO_BINARY" --compare --ignore-all-space "$work/left.txt" "$work/right.txt" &
app_pid=$!
diffwin=$(find_window "FILE-1 -vs- FILE-2 [ignoring whitespace]")
sleep 0.5
xdotool mousemove --window "$diffwin" 100 100
xdotool key --window "$diffwin" w
[ "$(find_window "FILE-1 -vs- FILE-2")" = "$diffwin" ] || fail "w did not stop ignoring whitespace"
xdotool key --window "$diffwin" w
[ "$(find_window "FILE-1 -vs- FILE-2 [ignoring whitespace]")" = "$diffwin" ] ||
  fail "a second w did not ignore whitespace again"
close_and_wait "$diffwin"
[ "$app_status" -eq 0 ] || fail "status $app_status after the window was closed"
echo "whitespace: ok"
