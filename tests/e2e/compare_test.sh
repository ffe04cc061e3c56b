#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The diff window alone, as `git difftool` starts it with the configuration
# line the README gives: only the diff window of the two versions shows,
# titled with the two paths git passes, and closing it ends the program,
# and so the tool, with status 0.
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

new_repo
printf 'one\ntwo\nthree\n' >f.txt && git add f.txt && git commit -qm first || fail "no commit"
printf 'one\nTWO\nthree\n' >f.txt
git config difftool.trevalo.cmd 'trevalo --compare "$LOCAL" "$REMOTE"'

git difftool -y --trust-exit-code --tool=trevalo >"$work/out" 2>"$work/err" &
app_pid=$!
win=$(find_window_like '^.*/f\.txt -vs- f\.txt$')
geometry=$(xdotool getwindowgeometry "$win") || fail "no geometry"
grep -q 'Geometry: 640x480' <<<"$geometry" || fail "unexpected size: $geometry"
if xdotool search --name '^Trevalo - v1\.6$' >/dev/null 2>&1; then fail "a main window shows"; fi

close_and_wait "$win"
[ "$app_status" -eq 0 ] || fail "exit status $app_status; stderr: $(cat "$work/err")"
echo "PASS: git difftool showed the diff window alone and ended with status 0"
