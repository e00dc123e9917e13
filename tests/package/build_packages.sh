#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# build_packages.sh SOURCE_DIR OUT_DIR
# Builds both .debs with scripts/package in OUT_DIR/build and copies them to
# OUT_DIR, readable by apt's unprivileged download user.
set -euo pipefail
source_dir=$(realpath "$1")
out=$2
mkdir -p "$out"
rm -f "$out"/*.deb
if ! paths=$("$source_dir/scripts/package" "$out/build" 2>"$out/build.log"); then
  cat "$out/build.log" >&2
  echo "FAIL: scripts/package failed" >&2
  exit 1
fi
mapfile -t debs <<<"$paths"
[[ ${#debs[@]} -eq 2 ]] || { echo "FAIL: scripts/package printed ${#debs[@]} paths, not 2: ${debs[*]}" >&2; exit 1; }
for deb in "${debs[@]}"; do
  install -m 644 "$deb" "$out/"
done
echo "built: $(cd "$out" && ls ./*.deb | tr '\n' ' ')"
