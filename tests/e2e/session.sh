# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# What every end-to-end test of the editor shares, on X11 and on Wayland;
# sourced by a script that has set $work (its scratch folder). Every wait
# polls with a deadline; nothing sleeps blindly.
# shellcheck shell=bash

fail() { echo "e2e: FAIL: $*" >&2; exit 1; }
step() { echo "e2e: $*"; }

# end_session: the script's background jobs (the display server, the editor,
# any helper it started) end, and $work goes.
end_session() {
  local pid
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

# until_ok SECONDS COMMAND...: retries COMMAND every 0.1 s until it succeeds.
until_ok() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! alive "$1"; }
# reap PID: waits (bounded) for a background job; its exit status goes to $status.
status=
reap() {
  until_ok 30 gone "$1" || fail "process $1 did not end"
  status=0
  wait "$1" || status=$?
}
