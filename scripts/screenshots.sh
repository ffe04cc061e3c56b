#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the two pictures of the README under a private Xvfb, from the
# fixture trees in docs/fixtures: the main window after a library-mode
# search of project/ against library/ (docs/main-window.png), and the diff
# window of the first differing pair in the list (docs/diff-window.png).
# Usage: scripts/screenshots.sh [BINARY] [OUTPUT_DIR]
#   BINARY defaults to $TREVALO_BINARY, then build/trevalo;
#   OUTPUT_DIR defaults to docs/.
# Needs Xvfb, xdotool and imagemagick (scripts/packages.txt lists them).
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-${TREVALO_BINARY:-$src/build/trevalo}}
out=${2:-$src/docs}
case $bin in /*) ;; *) bin=$PWD/$bin ;; esac
case $out in /*) ;; *) out=$PWD/$out ;; esac
[ -x "$bin" ] || { echo "screenshots: no program at $bin (build it first)" >&2; exit 2; }
mkdir -p "$out"

# Everything below runs under an X server of its own.
if [ -z "${TREVALO_SCREENSHOTS_DISPLAY:-}" ]; then
  exec env TREVALO_SCREENSHOTS_DISPLAY=1 "$src/tests/xrun" bash "$0" "$bin" "$out"
fi

export LC_ALL=C
# On a failure the whole screen is kept for a look at what went wrong.
failshot=${TMPDIR:-/tmp}/trevalo-screenshots-failure.png
die() {
  import -window root "$failshot" 2>/dev/null && echo "screenshots: the screen is in $failshot" >&2
  echo "screenshots: $*" >&2
  exit 1
}

# Window id of the first window whose title matches, waiting up to 30 s.
find_window() {
  local id end=$((SECONDS + 30))
  while [ $SECONDS -lt $end ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}

# The pixels of a window area as ImageMagick's text listing.
pixels() { # WINDOW WIDTHxHEIGHT+X+Y
  import -window "$1" -crop "$2" -depth 8 txt:- 2>/dev/null
}

# First row (relative to the area) holding pure yellow, the colour of a
# differing pair in the result list and of a changed line in the diff view;
# waits up to 30 s for it to be drawn.
first_yellow_row() { # WINDOW AREA
  local row end=$((SECONDS + 30))
  while [ $SECONDS -lt $end ]; do
    row=$(pixels "$1" "$2" | awk -F'[,:]' '/#FFFF00/ { print $2; exit }')
    [ -n "$row" ] && { echo "$row"; return 0; }
    sleep 0.5
  done
  return 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/trevalo-shots.XXXXXX")
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Short relative paths read better in the path fields than absolute ones.
cp -r "$src/docs/fixtures/project" "$src/docs/fixtures/library" "$work/"
cd "$work"
"$bin" project library >"$work/log" 2>&1 &
pid=$!

main=$(find_window '^Trevalo - v1\.6$') || die "the main window did not appear"
# Geometry of the main window's widgets, relative to the window.
only_diff='325 239'     # the "Elenca solo le differenze" check box
run_button='161 247'    # "Cerca"
list_area='562x302+10+273'

# List every outcome, not only the differing copies, then search.
xdotool mousemove --window "$main" $only_diff click 1
xdotool mousemove --window "$main" $run_button click 1
row=$(first_yellow_row "$main" "$list_area") ||
  die "no yellow line appeared in the result list: did the search run?"
xdotool mousemove --window "$main" 560 20  # keep the pointer off the list
sleep 0.5
import -window "$main" "$out/main-window.png"

# Open the first differing pair.
xdotool mousemove --window "$main" 120 $((273 + row + 3)) click --repeat 2 --delay 100 1
diffwin=$(find_window ' -vs- ') || die "no diff window opened on a double click"
first_yellow_row "$diffwin" "640x480+0+0" >/dev/null ||
  die "the diff window shows no changed line"
sleep 0.5
import -window "$diffwin" "$out/diff-window.png"
echo "screenshots: wrote $out/main-window.png and $out/diff-window.png"
