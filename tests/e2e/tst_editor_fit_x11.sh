#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# The editor on screens of several sizes and scales, each in an Xvfb of its
# own without a window manager, so the work area is the screen unless a
# panel's _NET_WORKAREA is set on the root window: the window lies wholly on
# the work area (at its design size where that fits) and its Close button
# shows and closes it with a click. Where even the smallest scale does not
# fit, the window sits at the work area's top-left.
#   tst_editor_fit_x11.sh BIN_DIR
# Every wait polls with a deadline; nothing sleeps blindly.
set -euo pipefail
# shellcheck source=x11_editor_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_editor_test.sh" "${1:-}" xprop import convert

# The work area (ax, ay, aw, ah) and the window's geometry as last read
# (X, Y, WIDTH, HEIGHT, in device pixels); settled counts equal readings.
ax=0 ay=0 aw=0 ah=0
X=0 Y=0 WIDTH=0 HEIGHT=0
last= same=0
read_geometry() { eval "$(xdotool getwindowgeometry --shell "$editor")"; }
on_work_area() { ((X >= ax && Y >= ay && X + WIDTH <= ax + aw && Y + HEIGHT <= ay + ah)); }
# The window may be fitted once more when its frame becomes known; it has
# settled once three readings in a row agree and it lies on the work area.
settled() {
  read_geometry
  if [[ "$X $Y $WIDTH $HEIGHT" == "$last" ]]; then same=$((same + 1)); else same=0; fi
  last="$X $Y $WIDTH $HEIGHT"
  ((same >= 2))
}

# The Close button's middle, from the window's geometry: the design scales as
# a whole, so it keeps its fraction of the window.
close_x() { echo $((X + WIDTH * (${button_left[Close]} + button_width / 2) / editor_width)); }
close_y() { echo $((Y + HEIGHT * (command_panel_top + button_top + button_height / 2) / editor_height)); }
# Dark pixels (the button's text) in the middle of the Close button, on the
# screen as captured.
close_shows() {
  local w=$((WIDTH * 40 / editor_width)) h=$((HEIGHT * 10 / editor_height))
  import -window root "$work/shot.png"
  local dark
  dark=$(convert "$work/shot.png" -crop "${w}x${h}+$(($(close_x) - w / 2))+$(($(close_y) - h / 2))" +repage \
           -colorspace gray -threshold 50% -negate -format '%[fx:mean]' info:)
  [[ "$dark" != 0 ]]
}

# fit_case SCREEN SCALE WORK_AREA EXPECTED: WORK_AREA is "screen" or x,y,w,h
# for a panel's _NET_WORKAREA; EXPECTED is the window's size in device
# pixels, "any", or "top-left" for a window too large even at the smallest
# scale.
fit_case() {
  local screen=$1 scale=$2 area=$3 expected=$4
  step "screen $screen at scale $scale, work area $area"
  start_xvfb "$screen"
  if [[ "$area" == screen ]]; then
    ax=0 ay=0 aw=${screen%x*} ah=${screen#*x}
  else
    IFS=, read -r ax ay aw ah <<<"$area"
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$ax, $ay, $aw, $ah"
  fi
  QT_SCALE_FACTOR=$scale "$bin_dir/quelbix" &
  pid=$!
  editor=$(wait_window "$main_title")
  last= same=0
  if [[ "$expected" == top-left ]]; then
    until_ok 10 settled || fail "the window did not settle"
    [[ "$X $Y" == "$ax $ay" ]] || fail "a window too large is at $X,$Y, not the work area's top-left $ax,$ay"
    xdotool windowfocus --sync "$editor" key Escape
  else
    until_ok 10 settled || fail "the window did not settle"
    on_work_area || fail "the window ${WIDTH}x${HEIGHT}+$X+$Y is not on the work area ${aw}x${ah}+$ax+$ay"
    [[ "$expected" == any || "${WIDTH}x${HEIGHT}" == "$expected" ]] ||
      fail "the window is ${WIDTH}x${HEIGHT}, not $expected"
    close_shows || fail "the Close button does not show at $(close_x),$(close_y)"
    xdotool mousemove --sync "$(close_x)" "$(close_y)" click 1
  fi
  reap "$pid"
  [[ "$status" == 0 ]] || fail "the editor ended with status $status"
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
}

fit_case 1600x1200 1 screen 491x730
fit_case 1920x1200 1.5 screen 737x1095
fit_case 1920x1080 1.5 screen any
fit_case 1366x700 1 screen any
fit_case 1280x1024 2 screen any
# A 1366x768 laptop with a panel above and below.
fit_case 1366x768 1 0,27,1366,713 any
fit_case 800x400 1 0,20,800,380 top-left

step "all passed"
