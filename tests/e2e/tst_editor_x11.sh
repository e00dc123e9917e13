#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# Drives the editor in its own Xvfb: tst_editor_x11.sh BIN_DIR
# Every wait polls with a deadline; nothing sleeps blindly.
set -euo pipefail
# shellcheck source=x11_editor_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_editor_test.sh" "${1:-${QUELBIX_BIN_DIR:-}}" import convert od

start_xvfb

# Screen points of a cell: its corner, its middle.
cell_left() { editor_cell_left "$ex" "$1"; }
cell_top() { editor_cell_top "$ey" "$1"; }
cell_x() { editor_cell_x "$ex" "$1"; }
cell_y() { editor_cell_y "$ey" "$1"; }

click_at() { xdotool mousemove --sync "$1" "$2" click 1; }

pixel() { convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
shoot() { import -window root "$work/shot.png"; }
# The colour of a cell, sampled below its label and inside the focus frame.
cell_colour() { pixel $(($(cell_left "$1") + cell_size - 4)) $(($(cell_top "$1") + cell_size - 4)); }
# This script samples several cells of one shot, so a cell's colour comes
# from the last shot and cell_is takes a fresh one.
cell_is() { shoot && [[ "$(cell_colour "$1")" == "$2" ]]; }

# --- The window appears with green and red cells; toggles; Save writes.
step "editor shows the default set"
"$bin_dir/quelbix" &
pid=$!
wait_editor
shoot
[[ "$(cell_colour 65)" == "$green" ]] || fail "cell 0x41 is $(cell_colour 65)"
[[ "$(cell_colour 0)" == "$red" ]] || fail "cell 0x00 is $(cell_colour 0)"
[[ "$(cell_colour 255)" == "$red" ]] || fail "cell 0xFF is $(cell_colour 255)"
legend_y=$((ey + grid_panel_top + legend_top + 2))
[[ "$(pixel $((ex + allowed_legend_left + 2)) "$legend_y")" == "$green" ]] || fail "no green legend"
[[ "$(pixel $((ex + not_allowed_legend_left + 2)) "$legend_y")" == "$red" ]] || fail "no red legend"
# The line right of cell 0x00.
[[ "$(pixel $(($(cell_left 0) + cell_size)) $(($(cell_top 0) + 5)))" == 'srgb(240,240,240)' ]] || fail "grid line colour"
# The editor holds the instance lock, but would not hand it to a program it
# starts (the browser behind the link).
lock_fd=
for fd in /proc/"$pid"/fd/*; do
  [[ "$(readlink "$fd")" == "$XDG_RUNTIME_DIR/TovraniMutex" ]] && lock_fd=${fd##*/}
done
[[ -n "$lock_fd" ]] || fail "the editor does not hold the lock"
flags=$(awk '/^flags:/ {print $2}' /proc/"$pid"/fdinfo/"$lock_fd")
(((8#$flags & 8#2000000) != 0)) || fail "the lock is inherited by programs the editor starts"

step "double-click and Space toggle, Save writes the file"
double_click_cell 0
wait_cell 0 "$green"
click_at "$(cell_x 65)" "$(cell_y 65)"
xdotool key space
wait_cell 65 "$red"
[[ ! -e "$settings" ]] || fail "settings written before Save"
click_button Save
until_ok 10 settings_are 0=1 65=0 || fail "settings after Save: $(file_entries "$settings" 2>/dev/null | tr '\n' ' ')"

step "closing with a change asks; Cancel keeps the window, Yes saves and ends"
double_click_cell 128
wait_cell 128 "$green"
click_button Close
confirm=$(wait_window '^Confirm$')
xdotool windowfocus --sync "$confirm" key Escape
until_ok 10 no_window '^Confirm$' || fail "Escape did not answer the question"
alive "$pid" || fail "Cancel ended the editor"
has_window "$main_title" || fail "Cancel closed the window"
settings_are 0=1 65=0 || fail "Cancel saved"
xdotool windowfocus --sync "$editor"
click_button Close
confirm=$(wait_window '^Confirm$')
xdotool windowfocus --sync "$confirm" key Return
reap "$pid"
[[ "$status" == 0 ]] || fail "editor exited with $status"
settings_are 0=1 65=0 128=1 || fail "Yes did not save"

step "Defaults deletes the file at once"
"$bin_dir/quelbix" &
pid=$!
wait_editor
shoot
[[ "$(cell_colour 0)" == "$green" && "$(cell_colour 128)" == "$green" ]] || fail "saved set not loaded"
click_button Defaults
wait_cell 0 "$red"
[[ ! -e "$settings" ]] || fail "Defaults left the file"
xdotool windowfocus --sync "$editor" key Escape
confirm=$(wait_window '^Confirm$')
xdotool windowfocus --sync "$confirm" key n
reap "$pid"
[[ "$status" == 0 && ! -e "$settings" ]] || fail "No after Defaults: status $status"

step "a file that cannot be opened: the message first, then the editor, then a failure status"
"$bin_dir/quelbix" "$work/missing-file" &
pid=$!
message=$(wait_window '^Quelbiron$')
no_window "$main_title" || fail "editor shown before the message"
xdotool windowfocus --sync "$message" key Return
wait_editor
xdotool key Escape
reap "$pid"
[[ "$status" != 0 ]] || fail "failed open ended with status 0"

step "settings that cannot be read: the error box first, then the editor with the default set"
mkdir -p "${settings%/*}"
mkfifo "$settings"
"$bin_dir/quelbix" &
pid=$!
error_box=$(wait_window '^Quelbiron$')
no_window "$main_title" || fail "editor shown before the error box"
xdotool windowfocus --sync "$error_box" key Return
wait_editor
shoot
[[ "$(cell_colour 65)" == "$green" && "$(cell_colour 0)" == "$red" ]] || fail "default set not shown"
xdotool key Escape
reap "$pid"
[[ "$status" == 1 ]] || fail "unreadable settings ended with status $status"
rm "$settings"

step "a strip started while an editor is open waits for it, then uses the saved table"
"$bin_dir/quelbix" &
pid=$!
wait_editor
printf 'A\001B\177\n' >"$work/strip-me"
"$bin_dir/quelbix" "$work/strip-me" &
strip_pid=$!
# It must hold still for as long as the editor stays open; watch it a while.
for _ in $(seq 15); do
  alive "$strip_pid" || fail "the strip did not wait for the editor"
  [[ "$(visible_windows '^Quelbiron' | wc -l)" == 1 ]] || fail "the waiting strip showed a window"
  [[ "$(od -An -tx1 "$work/strip-me" | tr -d ' \n')" == 4101427f0a ]] || fail "file touched while waiting"
  sleep 0.1
done
double_click_cell 1
wait_cell 1 "$green"
click_button Save
until_ok 10 settings_are 1=1 || fail "settings not saved"
xdotool windowfocus --sync "$editor" key Escape
reap "$pid"
[[ "$status" == 0 ]] || fail "editor exited with $status"
reap "$strip_pid"
[[ "$status" == 0 ]] || fail "strip exited with $status"
[[ "$(od -An -tx1 "$work/strip-me" | tr -d ' \n')" == 4101420a ]] ||
  fail "stripped to $(od -An -tx1 "$work/strip-me")"
no_window '^Quelbiron' || fail "a window is left"

step "all passed"
