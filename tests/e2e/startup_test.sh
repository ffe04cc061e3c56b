#!/usr/bin/env bash
# Starts the program with two paths on the display, finds its 585x585 main
# window by its exact title, closes it as a user does (Escape) and expects
# the program to end with status 0.
set -u
: "${TREVALO_BINARY:?names the program}"
: "${DISPLAY:?needs a display}"

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/startup_test.XXXXXX") || exit 1
mkdir -p "$work/one" "$work/two"
"$TREVALO_BINARY" "$work/one" "$work/two" >"$work/out" 2>"$work/err" &
pid=$!
cleanup() {
  kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ids=$(timeout 60 xdotool search --sync --name '^Trevalo - v1\.6$') || fail "no window titled 'Trevalo - v1.6'"
[ "$(printf '%s\n' "$ids" | wc -l)" -eq 1 ] || fail "more than one main window: $ids"
win=$ids
[ "$(xdotool getwindowname "$win")" = "Trevalo - v1.6" ] || fail "title is '$(xdotool getwindowname "$win")'"
geometry=$(xdotool getwindowgeometry "$win") || fail "no geometry"
grep -q 'Geometry: 585x585' <<<"$geometry" || fail "unexpected size: $geometry"

# The press alone closes the window; a release would find it gone.
xdotool keydown --window "$win" Escape || fail "could not press Escape"
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program still runs after its window was closed"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status; stderr: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "unexpected output: $(cat "$work/out")"
echo "PASS: main window found and closed"
