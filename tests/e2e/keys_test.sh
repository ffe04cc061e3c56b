#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real program under X, no window manager: the diff window has the keys
# as soon as it opens (Space scrolls it and does not press the main window's
# button again), and Ctrl+C puts the selected rows on the clipboard.
. "$(dirname "$0")/common.sh"

seq 1 100 | sed 's/^/l/' >"$work/left.txt"
seq 1 100 | sed 's/^/l/; 3s/l/r/' >"$work/right.txt"

start_main "$work/left.txt" "$work/right.txt"
click "$main" 369 41                  # FILES/DIRS
click "$main" 160 247                 # Mostra le differenze: the button has the focus
diffwin=$(find_window "FILE-1 -vs- FILE-2")
sleep 0.5

xdotool mousemove --window "$diffwin" 100 100
xdotool key --window "$diffwin" space
sleep 0.5
[ "$(find_window "FILE-1 -vs- FILE-2")" = "$diffwin" ] || fail "Space opened the comparison again"

# Back to the first rows; a double click selects right row 3.
xdotool key --window "$diffwin" Home
click "$diffwin" 420 30 2
expect_primary "r3"
xdotool key --window "$diffwin" ctrl+c
expect_selection clipboard "r3"
echo "keys: ok"
