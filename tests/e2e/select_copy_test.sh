#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real program under X: dragging over rows of the left pane puts their
# left lines on the primary selection; a double click on the right pane puts
# that one right line there.
. "$(dirname "$0")/common.sh"

printf 'l1\nl2\nl3\nl4\nl5\n' >"$work/left.txt"
printf 'r1\nl2\nr3\nl4\nl5\n' >"$work/right.txt"

start_main "$work/left.txt" "$work/right.txt"
click "$main" 369 41                  # FILES/DIRS
click "$main" 160 247                 # Mostra le differenze
diffwin=$(find_window "FILE-1 -vs- FILE-2")
sleep 0.5

# Rows are 12 pixels high from the top; the left pane starts at x 0.
xdotool mousemove --window "$diffwin" 100 18 mousedown 1
sleep 0.2
xdotool mousemove --window "$diffwin" 100 26
sleep 0.1
xdotool mousemove --window "$diffwin" 100 42
sleep 0.5                             # a motion that the release overtakes is lost
xdotool mouseup 1
expect_primary "$(printf 'l2\nl3\nl4')"

click "$diffwin" 420 30 2             # double click on right row 2
expect_primary "r3"
echo "select_copy: ok"
