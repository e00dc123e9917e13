#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# The editor on Wayland without X: weston's headless backend, Qt's wayland
# platform. Checks the app_id and title the editor gives its window (from the
# client's protocol log), that weston shows the grid (its screenshot), and
# that the window, decorations included, fits a 1024x768 output and a lower
# one, since the output's size stands for the work area Wayland does not name.
#   wayland_e2e.sh BIN_DIR APP_ID
set -euo pipefail

bin_dir=$1 app_id=$2
for tool in weston weston-screenshooter convert; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/install-deps --test)" >&2; exit 2; }
done

work=$(mktemp -d)
# shellcheck source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
trap end_session EXIT

export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_DIRS=$work/config QUELBIX_SETTINGS_DIR=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY QT_SCALE_FACTOR XDG_SESSION_TYPE
export ASAN_OPTIONS=detect_leaks=0

# start_weston WIDTH HEIGHT: --debug offers weston's screenshot protocol;
# pixman renders in memory. Its pid in weston_pid.
weston_pid=
start_weston() {
  rm -f "$XDG_RUNTIME_DIR/quelbix-wayland"
  weston --backend=headless-backend.so --use-pixman --width="$1" --height="$2" --idle-time=0 \
         --socket=quelbix-wayland --debug >"$work/weston.log" 2>&1 &
  weston_pid=$!
  until_ok 20 test -S "$XDG_RUNTIME_DIR/quelbix-wayland" || fail "weston did not start: $(cat "$work/weston.log")"
}
export WAYLAND_DISPLAY=quelbix-wayland

# The client's side of the protocol goes to stderr with WAYLAND_DEBUG.
editor_pid=
start_editor() {
  QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$bin_dir/quelbix" 2>"$work/editor.log" &
  editor_pid=$!
}

# fits_output WIDTH HEIGHT: the window's last geometry, which Qt gives with
# its decorations, fits the output.
fits_output() {
  local geometry
  geometry=$(grep -o 'xdg_surface@[0-9]*\.set_window_geometry([0-9, ]*)' "$work/editor.log" | tail -n1)
  [[ "$geometry" =~ \(([0-9]+),\ ([0-9]+),\ ([0-9]+),\ ([0-9]+)\) ]] || fail "no window geometry in the log"
  ((BASH_REMATCH[3] <= $1 && BASH_REMATCH[4] <= $2)) ||
    fail "the window, ${BASH_REMATCH[3]}x${BASH_REMATCH[4]}, overruns the ${1}x${2} output"
}

start_weston 1024 768
start_editor
shown() { grep -q 'xdg_toplevel@[0-9]*\.set_app_id' "$work/editor.log" && grep -q 'wl_surface@[0-9]*\.commit()' "$work/editor.log"; }
until_ok 60 shown || fail "no toplevel window: $(grep -v '^\[' "$work/editor.log" | head -20)"
grep -q "xdg_toplevel@[0-9]*\.set_app_id(\"$app_id\")" "$work/editor.log" ||
  fail "app_id: $(grep -o 'set_app_id(.*)' "$work/editor.log")"
grep -q 'xdg_toplevel@[0-9]*\.set_title("Quelbiron .*Vorantic, Inc\.")' "$work/editor.log" ||
  fail "title: $(grep -o 'set_title(.*)' "$work/editor.log")"
# Qt's own messages (not protocol lines): no warning, no fallback to X11.
if grep -v '^\[' "$work/editor.log" | grep -v '^ *$' >&2; then fail "the editor printed messages"; fi

# The compositor shows the window: green and red cells in its screenshot.
green_pixels() {
  local shot
  (cd "$work" && rm -f wayland-screenshot-*.png && weston-screenshooter >/dev/null 2>&1) || return 1
  shot=$(ls "$work"/wayland-screenshot-*.png 2>/dev/null | head -n1)
  [[ -n "$shot" ]] || return 1
  for colour in '#008000' '#FF0000'; do
    count=$(convert "$shot" -fill white -opaque "$colour" -fill black +opaque white -format '%[fx:int(mean*w*h)]' info:)
    ((count > 20000)) || return 1
  done
}
until_ok 30 green_pixels || fail "weston's screenshot shows no grid"
alive "$editor_pid" || fail "the editor ended"
fits_output 1024 768
step "the editor runs natively on Wayland, app_id $app_id, and fits a 1024x768 output"

# On an output lower than the design the window is scaled to fit.
kill "$editor_pid" "$weston_pid"
wait "$editor_pid" "$weston_pid" 2>/dev/null || true
start_weston 1024 600
start_editor
until_ok 60 shown || fail "no toplevel window: $(grep -v '^\[' "$work/editor.log" | head -20)"
until_ok 30 green_pixels || fail "weston's screenshot shows no grid"
fits_output 1024 600
step "and a 1024x600 one"
