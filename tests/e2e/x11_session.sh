# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# What the X11 tests of the editor share; sourced after editor_geometry.sh by
# a script that has set $work (its scratch folder) and $settings (the
# settings file). Every wait polls with a deadline; nothing sleeps blindly.
# shellcheck shell=bash
# shellcheck source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

# start_xvfb [WIDTHxHEIGHT]: an X server (1280x1024 unless told) on a
# display it picks itself (reported on fd 3); sets DISPLAY and xvfb_pid.
# -noreset: a server that resets when its last client goes refuses the next
# one for a moment.
xvfb_pid=
start_xvfb() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  [[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$(head -n1 "$work/display")
  step "X server on $DISPLAY"
}

visible_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
has_window() { [[ -n "$(visible_windows "$1")" ]]; }
no_window() { [[ -z "$(visible_windows "$1")" ]]; }
wait_window() {
  until_ok 30 has_window "$1" || fail "no window named /$1/"
  visible_windows "$1" | head -n1
}
# answer_box TITLE KEY: the box appears, KEY answers it, and it goes.
answer_box() {
  local box_window
  box_window=$(wait_window "$1")
  xdotool windowfocus --sync "$box_window" key "$2"
  until_ok 10 no_window "$1" || fail "the box /$1/ did not go"
}

# wait_editor: the editor window at its design size, focused; its client
# origin in ex, ey.
main_title='^Quelbiron .*Vorantic'
editor= ex=0 ey=0
wait_editor() {
  editor=$(wait_window "$main_title")
  eval "$(xdotool getwindowgeometry --shell "$editor")"
  ex=$X ey=$Y
  [[ "$WIDTH" == "$editor_width" && "$HEIGHT" == "$editor_height" ]] ||
    fail "editor is ${WIDTH}x${HEIGHT}, not ${editor_width}x${editor_height}"
  xdotool windowfocus --sync "$editor"
}

click_button() { xdotool mousemove --sync "$(editor_button_x "$ex" "$1")" "$(editor_button_y "$ey")" click 1; }
double_click_cell() {
  xdotool mousemove --sync "$(editor_cell_x "$ex" "$1")" "$(editor_cell_y "$ey" "$1")" click --repeat 2 --delay 60 1
}

# The colour of a cell, sampled below its label and inside the focus frame.
cell_colour() {
  import -window root "$work/shot.png"
  convert "$work/shot.png" -format \
    "%[pixel:p{$(($(editor_cell_left "$ex" "$1") + cell_size - 4)),$(($(editor_cell_top "$ey" "$1") + cell_size - 4))}]" info:
}
cell_is() { [[ "$(cell_colour "$1")" == "$2" ]]; }
green='srgb(0,128,0)' red='srgb(255,0,0)'
wait_cell() { until_ok 10 cell_is "$1" "$2" || fail "cell $1 is $(cell_colour "$1"), not $2"; }

# The 256 entries of a settings file, one per line, and the default set's.
file_entries() { od -An -tu1 -v "$1" | tr -s ' ' '\n' | sed '/^$/d'; }
default_entries() {
  local i
  for i in $(seq 0 255); do
    if ((i == 9 || i == 10 || i == 13 || (i >= 32 && i <= 126))); then echo 1; else echo 0; fi
  done
}
# expected_entries VALUE=FLAG...: the default set with changes.
expected_entries() {
  local table
  mapfile -t table < <(default_entries)
  local change
  for change in "$@"; do table[${change%=*}]=${change#*=}; done
  printf '%s\n' "${table[@]}"
}
settings_are() { [[ -f "$settings" ]] && diff <(file_entries "$settings") <(expected_entries "$@") >/dev/null; }
