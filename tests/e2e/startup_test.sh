#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Starts the program with two paths on the display, finds its 585x585 main
# window by its exact title, closes it as a user does (Escape) and expects
# the program to end with status 0.
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mkdir -p "$work/one" "$work/two"
"$TREVALO_BINARY" "$work/one" "$work/two" >"$work/out" 2>"$work/err" &
app_pid=$!

title="Trevalo - v$TREVALO_VERSION"
ids=$(timeout 60 xdotool search --sync --name "^${title//./\\.}\$") || fail "no window titled '$title'"
[ "$(printf '%s\n' "$ids" | wc -l)" -eq 1 ] || fail "more than one main window: $ids"
win=$ids
[ "$(xdotool getwindowname "$win")" = "$title" ] || fail "title is '$(xdotool getwindowname "$win")'"
geometry=$(xdotool getwindowgeometry "$win") || fail "no geometry"
grep -q 'Geometry: 585x585' <<<"$geometry" || fail "unexpected size: $geometry"

close_and_wait "$win"
[ "$app_status" -eq 0 ] || fail "exit status $app_status; stderr: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "unexpected output: $(cat "$work/out")"
echo "PASS: main window found and closed"
