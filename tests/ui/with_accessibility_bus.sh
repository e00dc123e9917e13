#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# Runs a test program in its own Xvfb and D-Bus session with an AT-SPI bus,
# so Qt's accessibility bridge is active and hands events on:
#   with_accessibility_bus.sh PROGRAM [ARGS...]
set -euo pipefail
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher gdbus; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps --test)" >&2; exit 2; }
done

if [[ -z "${QUELBIX_IN_BUS_SESSION:-}" ]]; then
  export QUELBIX_IN_BUS_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
xvfb_pid= bus_pid=
cleanup() {
  [[ -n "$bus_pid" ]] && kill "$bus_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

# The bus keeps its socket in the runtime folder, which must be private.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus_pid=$!
bus_up() { gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
             --method org.a11y.Bus.GetAddress >/dev/null 2>&1; }
for _ in $(seq 100); do bus_up && break; sleep 0.1; done
bus_up || { echo "the AT-SPI bus did not start" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QUELBIX_REQUIRE_ACCESSIBILITY_BRIDGE=1
unset QT_SCALE_FACTOR WAYLAND_DISPLAY
"$@"
