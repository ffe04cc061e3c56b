#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# --compare with a revision as the second path: a path that no working copy
# holds, a revision that git does not know, or a FIFO in the place of a
# tracked file (never read: the window shows at once), shows its alert and
# ends the program with status 2 once the window is closed; a view that
# works ends with status 0, also of a directory that holds such a FIFO.
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

export HOME=$work GIT_CONFIG_NOSYSTEM=1
repo=$work/repo
git init -q "$repo" || fail "no repository"
printf 'one\n' >"$repo/f" && git -C "$repo" add f || fail "no add"
git -C "$repo" -c user.name=t -c user.email=t commit -qm one || fail "no commit"
printf 'two\n' >"$repo/f"
printf 'p\n' >"$repo/p" && git -C "$repo" add p || fail "no add"
git -C "$repo" -c user.name=t -c user.email=t commit -qm p || fail "no commit"
rm "$repo/p" && mkfifo "$repo/p" || fail "no FIFO"
mkdir "$work/plain" && printf 'x\n' >"$work/plain/f"

# The one window the program shows, whatever its title.
only_window() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -1)
  [ -n "$id" ] || fail "no window of the program ($1)"
  echo "$id"
}

# $1 $2: the paths; $3: 1 when an alert comes first; $4: the exit status.
compare() {
  "$TREVALO_BINARY" --compare "$1" "$2" 2>"$work/err" &
  app_pid=$!
  if [ "$3" = 1 ]; then
    alert=$(only_window "alert for $1 $2")
    # The press alone closes the alert; a release would find it gone.
    xdotool keydown --window "$alert" Return || fail "could not answer the alert"
    for _ in $(seq 1 100); do
      xdotool getwindowname "$alert" >/dev/null 2>&1 || break
      [ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -vx "$alert" | head -1)" ] && break
      sleep 0.1
    done
  fi
  win=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | grep -vx "${alert:-none}" | head -1)
  [ -n "$win" ] || fail "no diff window for $1 $2"
  close_and_wait "$win"
  [ "$app_status" -eq "$4" ] || fail "$1 $2: exit status $app_status, not $4; $(cat "$work/err")"
  alert=
}

compare "$work/plain/f" ":" 1 2
compare "$work/plain" ":HEAD" 1 2
compare "$repo/f" ":nosuch" 1 2
compare "$repo/f" ":" 0 0
compare "$repo" ":HEAD" 0 0
compare "$repo/p" ":" 1 2
compare "$repo" ":" 0 0
echo "PASS: --compare of a revision ends with 2 after its alert, 0 when it shows"
