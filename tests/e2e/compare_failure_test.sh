#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The diff window alone on a pair it cannot show: the alert about it, the
# window closed, and the program ends with status 2, as diff does on
# trouble.
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

printf 'one\n' >"$work/a.txt"
# The missing file on either side: the right one the viewer opens itself,
# the left one only diff reads.
for pair in "a.txt missing.txt" "missing.txt a.txt"; do
  set -- $pair
  "$TREVALO_BINARY" --compare "$work/$1" "$work/$2" >"$work/out" 2>"$work/err" &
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
  [ -n "$alert" ] || fail "no alert about the missing file ($pair)"
  xdotool key --window "$alert" Return
  win=$(find_window "$work/$1 -vs- $work/$2")
  close_and_wait "$win"
  [ "$app_status" -eq 2 ] || fail "exit status $app_status after an alert ($pair); stderr: $(cat "$work/err")"
done
echo "PASS: --compare ended with status 2 after its alert, the missing file on either side"
