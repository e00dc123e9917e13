#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# Runs a test program in a mount namespace of its own, where a read-only copy
# of /etc/xdg is mounted over it, so the built-in settings folder is one that
# even root may not write and the editor takes the settings helper's route:
#   with_read_only_system_folder.sh PROGRAM [ARGS...]
# The mount goes with the namespace when the program ends.
set -euo pipefail
[[ $(id -u) -eq 0 ]] || { echo "runs as root, to mount over /etc/xdg" >&2; exit 2; }
if [[ -z "${QUELBIX_OWN_MOUNTS:-}" ]]; then
  QUELBIX_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 755 "$work/xdg"
cp -a /etc/xdg/. "$work/xdg/"
mount --bind -o ro "$work/xdg" /etc/xdg
unset XDG_CONFIG_DIRS QUELBIX_SETTINGS_DIR
"$@"
