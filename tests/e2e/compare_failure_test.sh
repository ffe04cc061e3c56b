#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The diff window alone on a pair it cannot show: the alert about it, the
# window closed, and the program ends with status 2, as diff does on
# trouble.
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

printf 'one\n' >"$work/a.txt"
"$TREVALO_BINARY" --compare "$work/a.txt" "$work/missing.txt" >"$work/out" 2>"$work/err" &
app_pid=$!
# The alert: a shown window with an empty title that is not the screen's.
screen="Geometry: $(xdotool getdisplaygeometry | tr ' ' x)"
alert=
for _ in $(seq 1 100); do
  for w in $(xdotool search --onlyvisible --name '^$' 2>/dev/null); do
    xdotool getwindowgeometry "$w" | grep -q "$screen" || alert=$w
  done
  [ -n "$alert" ] && break
  sleep 0.2
done
[ -n "$alert" ] || fail "no alert about the missing file"
xdotool key --window "$alert" Return
win=$(find_window "$work/a.txt -vs- $work/missing.txt")
close_and_wait "$win"
[ "$app_status" -eq 2 ] || fail "exit status $app_status after an alert; stderr: $(cat "$work/err")"
echo "PASS: --compare ended with status 2 after its alert"
