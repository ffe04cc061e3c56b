# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the scripts that start a private X server.

# Ends the server: TERM, then KILL if it is still there after 5 s (a TERM
# that reaches an X server while it is still setting up can go unnoticed).
stop_server() {
  local pid=$1 state=
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 50); do
    state=
    # the server can be gone between the test and the read
    [ -r "/proc/$pid/stat" ] && { read -r _ _ state _ <"/proc/$pid/stat"; } 2>/dev/null
    { [ -z "$state" ] || [ "$state" = Z ]; } && break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return 0
}
