#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real program under X: a search lists the differing pair, a double click
# on its yellow line opens the diff window with the pair's title, and files
# mode opens the two path fields directly.
. "$(dirname "$0")/common.sh"

mkdir -p "$work/proj/sub" "$work/lib/x"
printf 'one\ntwo\nthree\n' >"$work/proj/sub/a.c"
printf 'one\nTWO\nthree\n' >"$work/lib/x/a.c"
printf 'same\n' >"$work/proj/b.h"
printf 'same\n' >"$work/lib/b.h"

start_main "$work/proj" "$work/lib"

click "$main" 160 247                 # Cerca
click "$main" 200 281 2               # double click on the first (yellow) line
diffwin=$(find_window "PROG/sub/a.c -vs- LIBR/x/a.c")
read -r w h < <(xdotool getwindowgeometry "$diffwin" | awk '/Geometry/ {split($2, g, "x"); print g[1], g[2]}')
[ "$w" = 640 ] && [ "$h" = 480 ] || fail "diff window is ${w}x${h}, not 640x480"

click "$main" 369 41                  # FILES/DIRS
click "$main" 160 247                 # Mostra le differenze
find_window "FILE-1 -vs- FILE-2" >/dev/null
[ "$(xdotool search --name ' -vs- ' | wc -l)" = 1 ] || fail "more than one diff window"
echo "open_diff: ok"
