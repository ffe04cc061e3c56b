#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# git difftool and git difftool -d with the lines the README gives, on a
# commit that adds, deletes and changes files: every file shows, the added
# and the deleted one against an empty side (git passes /dev/null), the
# directory view of -d walks down into a file and back, and a working file
# named like an option shows too.
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

new_repo
printf 'same\n' >keep.txt
printf 'one\ntwo\n' >change.txt
printf 'gone line\n' >gone.txt
git add . && git commit -qm first || fail "no first commit"
printf 'one\nTWO\n' >change.txt
printf 'new line\n' >new.txt
git rm -q gone.txt && git add . && git commit -qm second || fail "no second commit"
git config difftool.trevalo.cmd 'trevalo --compare -- "$LOCAL" "$REMOTE"'

# The row at row index $2 of window $1, double-clicked in the left (l) or
# right (r) pane: the row's text there is then on the primary selection.
double_click_row() {
  local x=100
  [ "$3" = r ] && x=420
  click "$1" "$x" $(( $2 * 12 + 6 )) 2
}

# One window per file, in path order; each closed goes on to the next.
git difftool -y --tool=trevalo HEAD~1 HEAD >"$work/out" 2>"$work/err" &
app_pid=$!
win=$(find_window_like '^.*change\.txt -vs- .*change\.txt$')
double_click_row "$win" 1 r
expect_primary "TWO"
xdotool keydown --window "$win" Escape

win=$(find_window_like '^.*gone\.txt -vs- /dev/null$')
double_click_row "$win" 0 l
expect_primary "gone line"
xdotool keydown --window "$win" Escape

win=$(find_window_like '^/dev/null -vs- .*new\.txt$')
double_click_row "$win" 0 r
expect_primary "new line"
close_and_wait "$win"
[ "$app_status" -eq 0 ] || fail "git difftool: status $app_status; $(cat "$work/err")"

# One window for the commit against the working tree: the two directories
# git makes (the right one of links to the working files), rows in byte
# order: . .. change.txt gone.txt new.txt.
printf 'one\nTWO\nthree\n' >change.txt
git difftool -d -y --tool=trevalo HEAD~1 >"$work/out" 2>"$work/err" &
app_pid=$!
win=$(find_window_like '^.+ -vs- .+$')
top=$(xdotool getwindowname "$win")
double_click_row "$win" 4 r
expect_primary "new.txt"
# git names the directories with a slash behind: one slash between.
expect_title "$win" "$(sed -E 's|/? -vs- |/new.txt -vs- |; s|/?$|/new.txt|' <<<"$top")"
double_click_row "$win" 0 r
expect_primary "new line"
xdotool key --window "$win" alt+Up
expect_title "$win" "$top"
double_click_row "$win" 2 l
expect_primary "change.txt"
double_click_row "$win" 2 r
expect_primary "three"
xdotool key --window "$win" alt+Left
expect_title "$win" "$top"
close_and_wait "$win"
[ "$app_status" -eq 0 ] || fail "git difftool -d: status $app_status; $(cat "$work/err")"

# A working file whose name reads as an option: git names it as it stands
# in the repository, and the "--" of the line keeps it a path.
git checkout -q -- change.txt
printf 'dash\n' >-n.txt
git add -- -n.txt && git commit -qm third || fail "no third commit"
printf 'DASH\n' >-n.txt
git difftool -y --tool=trevalo HEAD >"$work/out" 2>"$work/err" &
app_pid=$!
win=$(find_window_like '^.*/-n\.txt -vs- -n\.txt$')
double_click_row "$win" 0 r
expect_primary "DASH"
close_and_wait "$win"
[ "$app_status" -eq 0 ] || fail "git difftool on -n.txt: status $app_status; $(cat "$work/err")"
echo "PASS: git difftool and git difftool -d showed every file"
