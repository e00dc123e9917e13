#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# The polkit action the editor saves through: polkit_policy_test.sh POLICY HELPER_PATH
# Valid against polkit's DTD, with the installed helper's path; then read by
# a real polkitd, on a private system bus in a private mount namespace (so
# the machine's own bus and actions folder are never touched), through
# `pkaction --verbose`.
set -euo pipefail

policy=$1 helper=$2
action=example.vorantic.Quelbix.save-settings
fail() { echo "polkit: FAIL: $*" >&2; exit 1; }
for tool in xmllint pkaction dbus-daemon unshare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps --test)"
done
dtd=/usr/share/polkit-1/policyconfig-1.dtd
[[ -f "$dtd" ]] || fail "$dtd is missing (scripts/install-deps --test)"
[[ "$helper" == /* ]] || fail "the helper path $helper is not absolute"

xmllint --noout --dtdvalid "$dtd" "$policy" || fail "$policy is not valid against $dtd"
value() { xmllint --xpath "string($1)" "$policy"; }
in_action="/policyconfig/action[@id='$action']"
[[ "$(value "count($in_action)")" == 1 ]] || fail "no action $action"
[[ "$(value "$in_action/message")" == \
   "Authentication is required to change the characters that Quelbix allows on this computer" ]] ||
  fail "message is '$(value "$in_action/message")'"
for implicit in allow_any allow_inactive allow_active; do
  [[ "$(value "$in_action/defaults/$implicit")" == auth_admin_keep ]] ||
    fail "$implicit is '$(value "$in_action/defaults/$implicit")'"
done
[[ "$(value "$in_action/annotate[@key='org.freedesktop.policykit.exec.path']")" == "$helper" ]] ||
  fail "exec.path is '$(value "$in_action/annotate[@key='org.freedesktop.policykit.exec.path']")', not $helper"

[[ $(id -u) -eq 0 ]] || fail "runs as root, for the private mount namespace"
polkitd=/usr/lib/polkit-1/polkitd
[[ -x "$polkitd" ]] || fail "$polkitd is missing (scripts/install-deps --test)"
actions=$(mktemp -d)
bus_config=$(mktemp -d)
trap 'rm -rf "$actions" "$bus_config"' EXIT
cp "$policy" "$actions/"
chmod 755 "$actions"
# A system bus that starts no service of its own: with the machine's
# system.conf, a pkaction that came before our polkitd had claimed its name
# had the bus start a second one, which outlived the namespace's cleanup and
# held the output pipe open.
cat >"$bus_config/system.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
# Inside the namespace: tmpfs over /run/dbus, the one policy over the actions
# folder, a system bus and polkitd of its own; each ended by its pid and
# each mount undone before the namespace goes. Neither writes to the output
# pipe, so nothing left running can hold it open.
output=$(timeout --kill-after=5 90 unshare --mount --propagation private bash -c '
  set -euo pipefail
  actions=$1 polkitd=$2 action=$3 bus_config=$4
  mount -t tmpfs quelbix-test /run/dbus
  mount --bind "$actions" /usr/share/polkit-1/actions
  bus= authority=
  finish() {
    [[ -n "$authority" ]] && kill "$authority" 2>/dev/null
    [[ -n "$bus" ]] && kill "$bus" 2>/dev/null
    wait 2>/dev/null
    umount /usr/share/polkit-1/actions
    umount /run/dbus
  }
  trap finish EXIT
  dbus-daemon --config-file="$bus_config/system.conf" --nofork --nopidfile >&2 &
  bus=$!
  for _ in $(seq 100); do [[ -S /run/dbus/system_bus_socket ]] && break; sleep 0.1; done
  "$polkitd" --no-debug >/dev/null 2>&1 &
  authority=$!
  for _ in $(seq 300); do pkaction --action-id "$action" --verbose 2>/dev/null && exit 0; sleep 0.1; done
  pkaction --action-id "$action" --verbose
' quelbix-polkit "$actions" "$polkitd" "$action" "$bus_config") || fail "pkaction did not list $action: $output"
echo "$output"
grep -qx "  annotation:        org.freedesktop.policykit.exec.path -> $helper" <<<"$output" ||
  fail "pkaction shows no exec.path $helper"
grep -qx "  implicit active:   auth_admin_keep" <<<"$output" || fail "pkaction shows another implicit active"
echo "polkit: all passed"
