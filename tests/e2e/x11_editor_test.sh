# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# The start that the X11 tests of the editor share, each in a scratch
# settings folder of its own: source it with BIN_DIR and the tools the test
# needs beyond Xvfb and xdotool. It checks both programs and the tools,
# makes $work, sources the session's helpers (their end_session runs at
# exit), points the settings, the runtime folder and Qt at the test's own,
# and sets bin_dir, work and settings.
# shellcheck shell=bash
# shellcheck source=editor_geometry.sh
source "$(dirname "${BASH_SOURCE[0]}")/editor_geometry.sh"

bin_dir=${1:-}
[[ -x "$bin_dir/quelbix" && -x "$bin_dir/quelbix-editor" ]] || { echo "usage: $0 BIN_DIR" >&2; exit 2; }
for tool in Xvfb xdotool "${@:2}"; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/install-deps --test)" >&2; exit 2; }
done

work=$(mktemp -d)
# shellcheck source=x11_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
trap end_session EXIT

export XDG_CONFIG_DIRS=$work/config QUELBIX_SETTINGS_DIR=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_DIRS/Vorantic/Quelbix/Quelbix.dat
# The leak checker's report at exit would change the exit statuses checked here.
export ASAN_OPTIONS=detect_leaks=0
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR
