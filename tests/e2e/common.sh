# SPDX-License-Identifier: GPL-2.0-or-later
# Shared pieces of the end-to-end scripts: temporary trees, starting the
# real binary under the test's display, finding windows, clicking.
set -u
: "${TREVALO_BINARY:?TREVALO_BINARY must name the program}"
: "${DISPLAY:?a display is needed (run under tests/xrun)}"
work=$(mktemp -d "${TMPDIR:-/tmp}/trevalo-e2e.XXXXXX")
app_pid=
# A program started in a session of its own (sid, see close_in_session)
# that failed the test may leave its helpers and their children: the whole
# group of its session goes.
sid=
finish() {
  [ -n "$sid" ] && kill -KILL -- "-$sid" 2>/dev/null
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
# A failure ends the whole test, also from inside $(...): the subshell tells
# the script, whose trap exits (and so cleans up).
trap 'exit 1' USR1
fail() {
  echo "FAIL: $*" >&2
  [ "$BASHPID" = "$$" ] || kill -USR1 "$$"
  exit 1
}

# Prints the id of the window whose title is exactly $1, waiting up to 20 s.
find_window() {
  local pattern id
  pattern="^$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|/]/\\&/g')\$"
  id=$(timeout 20 xdotool search --sync --name "$pattern" 2>/dev/null | head -1)
  [ -n "$id" ] || fail "no window titled '$1'"
  echo "$id"
}

# Prints the id of the window whose title matches the extended regular
# expression $1, waiting up to 20 s.
find_window_like() {
  local id
  id=$(timeout 20 xdotool search --sync --name "$1" 2>/dev/null | head -1)
  [ -n "$id" ] || fail "no window titled like '$1'"
  echo "$id"
}

# Waits up to 10 s for window $1 to be titled exactly $2.
expect_title() {
  local got=
  for _ in $(seq 1 50); do
    got=$(xdotool getwindowname "$1" 2>/dev/null) && [ "$got" = "$2" ] && return 0
    sleep 0.2
  done
  fail "window $1 is titled '$got', not '$2'"
}

# Starts the program with the given paths and sets app_pid and main (the
# main window's id); the window is moved clear of a diff window at the origin.
start_main() {
  "$TREVALO_BINARY" "$@" &
  app_pid=$!
  main=$(find_window "Trevalo - v$TREVALO_VERSION")
  xdotool windowmove "$main" 660 0
}

# Clicks button 1 at window coordinates ($2, $3) of window $1, $4 times.
click() {
  xdotool mousemove --window "$1" "$2" "$3" && sleep 0.2
  xdotool click --repeat "${4:-1}" --delay 80 1
  sleep 0.3
}

# Waits up to 10 s for the selection $1 (primary, clipboard) to read exactly
# $2; fails with what it last read otherwise.
expect_selection() {
  local got=
  for _ in $(seq 1 50); do
    got=$(xclip -o -selection "$1" 2>/dev/null) && [ "$got" = "$2" ] && return 0
    sleep 0.2
  done
  fail "$1 selection reads '$got', not '$2'"
}

# Closes window $1 as a user does (Escape) and waits up to $2 tenths of a
# second (30 s when not given) for the program started as app_pid to end;
# fails if it does not, and sets app_status to its exit status otherwise.
close_and_wait() {
  local tenths=${2:-300}
  # The press alone closes the window; a release would find it gone.
  xdotool keydown --window "$1" Escape || fail "could not press Escape"
  for _ in $(seq 1 "$tenths"); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null &&
    fail "the program still runs $((tenths / 10)) s after its window was closed"
  app_status=0
  wait "$app_pid" || app_status=$?
  app_pid=
}

# A diff that never answers in $work/bin (set as bin), each call's pid
# appended to $work/started.
hanging_diff() {
  bin=$work/bin
  mkdir -p "$bin"
  printf '#!/bin/sh\necho $$ >> "%s/started"\nexec sleep 1000\n' "$work" >"$bin/diff"
  chmod +x "$bin/diff"
}

# The processes of session $1, one pid a line.
session() { ps -e -o sid=,pid= | awk -v s="$1" '$1 == s { print $2 }'; }

# close_in_session WHAT WINDOW: closes WINDOW of the program started as
# app_pid in a session of its own (setsid, its standard error in
# $work/err); fails unless it ends within 3 s with status 0 and leaves no
# process of its session behind.
close_in_session() {
  local what=$1 left
  sid=$app_pid
  close_and_wait "$2" 30
  [ "$app_status" -eq 0 ] || fail "$what: exit status $app_status; stderr: $(cat "$work/err")"
  for _ in $(seq 1 10); do
    left=$(session "$sid")
    [ -z "$left" ] && break
    sleep 0.1
  done
  [ -z "$left" ] || fail "$what: left behind: $(ps -o pid,cmd -p "$(echo $left | tr ' ' ,)")"
  sid=
  echo "PASS: $what"
}

expect_primary() { expect_selection primary "$1"; }

# A git repository at $repo below the scratch directory, with a private
# configuration and an author, the program first on PATH; the script is in it.
new_repo() {
  export HOME=$work GIT_CONFIG_NOSYSTEM=1
  export PATH="$(dirname "$TREVALO_BINARY"):$PATH"
  repo=$work/repo
  git init -q "$repo" && cd "$repo" || fail "no repository"
  git config user.email tester@example.org && git config user.name tester
}
