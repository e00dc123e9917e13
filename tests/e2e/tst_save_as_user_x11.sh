#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# Saving the machine-wide set as a normal user: tst_save_as_user_x11.sh BIN_DIR
# The editor runs as nobody (setpriv) in its own Xvfb, against the built-in
# settings folder, which only root may write, with a stand-in pkexec first on
# its PATH. The stand-in records its arguments, holds on until it is released
# when told to (a user reading the polkit dialog), and fails as it is told,
# or hands its request to a broker this script runs as root, which starts the
# helper as pkexec would after authentication. The script runs in a mount
# namespace of its own, where a scratch copy of /etc/xdg is mounted over it.
set -euo pipefail
if [[ -z "${QUELBIX_OWN_MOUNTS:-}" && $(id -u) -eq 0 ]]; then
  QUELBIX_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
# shellcheck source=editor_geometry.sh
source "$(dirname "${BASH_SOURCE[0]}")/editor_geometry.sh"
# shellcheck source=x11_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

bin_dir=${1:-}
[[ -x "$bin_dir/quelbix" && -x "$bin_dir/quelbix-settings-helper" ]] || { echo "usage: $0 BIN_DIR" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "e2e: runs as root, to start the editor as another user" >&2; exit 2; }
for tool in Xvfb xdotool import convert display od setpriv; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/install-deps --test)" >&2; exit 2; }
done

user=65534 group=65534  # nobody, nogroup
work=$(mktemp -d)
chmod 755 "$work"
trap end_session EXIT

# Root's folder, which the user may read but not write: the built-in one,
# private to this namespace.
mkdir -m 755 "$work/xdg"
cp -a /etc/xdg/. "$work/xdg/"
mount --bind "$work/xdg" /etc/xdg
config=/etc/xdg
settings=$config/Vorantic/Quelbix/Quelbix.dat
# The user's own folders: the session's runtime folder, a home, the mailbox
# the stand-in pkexec shares with the broker.
runtime=$work/runtime home=$work/home box=$work/box
mkdir -m 700 "$runtime" "$home" "$box"
chown "$user:$group" "$runtime" "$home" "$box"
echo allow >"$box/answer"
: >"$box/calls"
chown "$user:$group" "$box/calls"

mkdir -m 755 "$work/bin" "$work/no-pkexec"
cat >"$work/bin/pkexec" <<EOF
#!/bin/bash
# Stand-in pkexec (each wait gives up after a minute, so none outlives the
# test): records its arguments; "hold" waits until the script releases it,
# then reads the answer again; "cancel" answers as pkexec does when the
# authentication is dismissed (126), "allow" has the broker run the program
# as root.
box=$box
printf '%s\n' "\$*" >>"\$box/calls"
if [[ "\$(cat "\$box/answer")" == hold ]]; then
  : >"\$box/holding"
  for _ in \$(seq 1200); do [[ -e "\$box/release" ]] && break; sleep 0.05; done
  rm -f "\$box/holding" "\$box/release"
fi
case "\$(cat "\$box/answer")" in
  cancel | hold) exit 126 ;;
esac
[[ \$# -eq 1 ]] || exit 127
request=\$box/request.\$\$
cat >"\$request.in"
printf '%s' "\$1" >"\$request.tmp" && mv "\$request.tmp" "\$request.ready"
for _ in \$(seq 1200); do [[ -e "\$request.status" ]] && break; sleep 0.05; done
[[ -e "\$request.status" ]] || exit 127
cat "\$request.err" >&2
exit "\$(cat "\$request.status")"
EOF
chmod 755 "$work/bin/pkexec"

# The root side: runs only the settings helper, with the environment pkexec
# gives it.
broker() {
  local ready request status
  while :; do
    for ready in "$box"/request.*.ready; do
      [[ -e "$ready" ]] || continue
      request=${ready%.ready}
      status=0
      if [[ "$(cat "$ready")" == "$bin_dir/quelbix-settings-helper" ]]; then
        env -i PATH=/usr/bin:/bin PKEXEC_UID="$user" ASAN_OPTIONS=detect_leaks=0 \
          "$bin_dir/quelbix-settings-helper" <"$request.in" 2>"$request.err" || status=$?
      else
        echo "stand-in pkexec: not the settings helper: $(cat "$ready")" >"$request.err"
        status=127
      fi
      rm -f "$ready" "$request.in"
      echo "$status" >"$request.tmp" && mv "$request.tmp" "$request.status"
    done
    sleep 0.05
  done
}
broker &

start_xvfb
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR

# start_editor PATH [VAR=VALUE...]: the editor as the user, with that PATH
# (and the variables given); its pid in $pid.
pid=
start_editor() {
  local path=$1; shift
  setpriv --reuid="$user" --regid="$group" --clear-groups \
    env -i PATH="$path" HOME="$home" DISPLAY="$DISPLAY" \
    XDG_RUNTIME_DIR="$runtime" ASAN_OPTIONS=detect_leaks=0 "$@" "$bin_dir/quelbix" &
  pid=$!
}

calls() { wc -l <"$box/calls"; }
holding() { [[ -e "$box/holding" ]]; }
# release ANSWER: the held pkexec goes on with that answer.
release() {
  echo "$1" >"$box/answer"
  : >"$box/release"
}

# expose_grid: a window covers the grid and goes; the editor paints the
# cells again. The events sent to the editor before it are handled by then.
blue='srgb(0,0,255)'
convert -size 200x200 xc:blue "$work/cover.png"
grid_shows() { cell_is 65 "$green" && cell_is 16 "$red"; }
expose_grid() {
  local cover
  display -geometry "+$(editor_cell_left "$ex" 0)+$(editor_cell_top "$ey" 0)" "$work/cover.png" &
  cover=$!
  until_ok 10 cell_is 0 "$blue" || fail "the cover did not show"
  kill "$cover"
  wait "$cover" 2>/dev/null || true
  until_ok 10 grid_shows || fail "the editor did not paint its cells again: cells 0x41 and 0x10 are $(cell_colour 65) and $(cell_colour 16)"
}

step "the editor runs as the user, who cannot write the settings folder"
start_editor "$work/bin:/usr/bin:/bin"
wait_editor
[[ "$(awk '/^Uid:/ {print $2}' /proc/"$pid"/status)" == "$user" ]] || fail "the editor does not run as $user"
setpriv --reuid="$user" --regid="$group" --clear-groups test ! -w "$config" || fail "the user can write $config"

step "Save goes through pkexec and the helper"
double_click_cell 0
wait_cell 0 "$green"
click_button Save
until_ok 10 settings_are 0=1 || fail "settings after Save: $(file_entries "$settings" 2>/dev/null | tr '\n' ' ')"
[[ "$(stat -c '%U %a' "$settings")" == "root 644" ]] || fail "settings file is $(stat -c '%U %a' "$settings")"
[[ "$(cat "$box/calls")" == "$bin_dir/quelbix-settings-helper" ]] || fail "pkexec called as: $(cat "$box/calls")"

step "while pkexec waits the window paints, a double-click changes nothing, then the result box"
echo hold >"$box/answer"
double_click_cell 1
wait_cell 1 "$green"
click_button Save
until_ok 10 holding || fail "pkexec was not asked"
expose_grid
double_click_cell 2
expose_grid
cell_is 2 "$red" || fail "a double-click during the save changed cell 2"
alive "$pid" || fail "the editor ended"
release cancel
answer_box '^Quelbiron$' Return
[[ "$(calls)" == 2 ]] || fail "pkexec was called $(calls) times"
settings_are 0=1 || fail "a dismissed save changed the file"
xdotool windowfocus --sync "$editor"
wait_cell 1 "$green"
cell_is 2 "$red" || fail "cell 2 changed after the save"

step "the close query's Yes waits for its save, then the window closes"
echo hold >"$box/answer"
click_button Close
answer_box '^Confirm$' Return
until_ok 10 holding || fail "pkexec was not asked"
expose_grid
if ! alive "$pid" || no_window "$main_title"; then fail "the window closed before its save ended"; fi
release allow
reap "$pid"
[[ "$status" == 0 ]] || fail "editor exited with $status"
settings_are 0=1 1=1 || fail "Yes did not save: $(file_entries "$settings" | tr '\n' ' ')"
[[ "$(calls)" == 3 ]] || fail "pkexec was called $(calls) times"

step "Defaults deletes the file through the helper"
start_editor "$work/bin:/usr/bin:/bin"
wait_editor
wait_cell 1 "$green"
click_button Defaults
wait_cell 1 "$red"
until_ok 10 test ! -e "$settings" || fail "Defaults left the file"
[[ "$(calls)" == 4 ]] || fail "pkexec was called $(calls) times"
xdotool windowfocus --sync "$editor" key Escape
answer_box '^Confirm$' n
reap "$pid"
[[ "$status" == 0 ]] || fail "editor exited with $status"

step "without pkexec the error box says so and nothing is written"
start_editor "$work/no-pkexec"
wait_editor
double_click_cell 2
wait_cell 2 "$green"
click_button Save
answer_box '^Quelbiron$' Return
[[ ! -e "$settings" && "$(calls)" == 4 ]] || fail "a save without pkexec did something"
xdotool windowfocus --sync "$editor" key Escape
answer_box '^Confirm$' n
reap "$pid"

step "a moved settings folder the user may not write is not handed to the helper"
mkdir -m 755 "$work/moved"
start_editor "$work/bin:/usr/bin:/bin" XDG_CONFIG_DIRS="$work/moved" QUELBIX_SETTINGS_DIR="$work/moved"
wait_editor
double_click_cell 2
wait_cell 2 "$green"
click_button Save
answer_box '^Quelbiron$' Return
[[ "$(calls)" == 4 && -z "$(ls -A "$work/moved")" && ! -e "$settings" ]] || fail "the save of a moved folder did something"
xdotool windowfocus --sync "$editor" key Escape
answer_box '^Confirm$' n
reap "$pid"

step "root saves directly, without pkexec"
mkdir -m 700 "$work/root-runtime"
env -u XDG_CONFIG_DIRS -u QUELBIX_SETTINGS_DIR PATH="$work/bin:/usr/bin:/bin" XDG_RUNTIME_DIR="$work/root-runtime" \
  ASAN_OPTIONS=detect_leaks=0 "$bin_dir/quelbix" &
pid=$!
wait_editor
double_click_cell 3
wait_cell 3 "$green"
click_button Save
until_ok 10 settings_are 3=1 || fail "root's save did not write"
[[ "$(calls)" == 4 ]] || fail "root's save went through pkexec"
xdotool windowfocus --sync "$editor" key Escape
reap "$pid"
[[ "$status" == 0 ]] || fail "editor exited with $status"

step "all passed"
