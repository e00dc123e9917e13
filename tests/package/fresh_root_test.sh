#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# fresh_root_test.sh DEB_DIR VERSION
# Installs the packages into a fresh Debian 12 root (debootstrap, minbase) as a
# user would: quelbix alone, a strip and the no-editor message; then
# quelbix-editor, the editor under Xvfb with its class and icon; then remove
# (the settings stay) and purge (nothing is left). Takes about a minute with
# a near mirror; the root lives in DEB_DIR and is deleted at the end.
#   QUELBIX_DEBIAN_MIRROR   the mirror to use (default: http://deb.debian.org/debian)
set -euo pipefail

deb_dir=$(realpath "$1")
version=$2
arch=$(dpkg --print-architecture)
mirror=${QUELBIX_DEBIAN_MIRROR:-http://deb.debian.org/debian}
root=$deb_dir/fresh-root
fail() { echo "fresh root: FAIL: $*" >&2; exit 1; }
step() { echo "fresh root: $*"; }

[[ $(id -u) -eq 0 ]] || fail "needs root (debootstrap, chroot)"
command -v debootstrap >/dev/null || fail "debootstrap is missing (scripts/install-deps --test)"
for package in quelbix quelbix-editor; do
  [[ -f "$deb_dir/${package}_${version}_$arch.deb" ]] || fail "no ${package} .deb in $deb_dir (package.build makes it)"
done

cleanup() {
  if mountpoint -q "$root/proc"; then umount "$root/proc"; fi
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
cleanup

step "debootstrap bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$deb_dir/debootstrap.log" 2>&1 ||
  { tail -20 "$deb_dir/debootstrap.log" >&2; fail "debootstrap failed"; }
mount -t proc proc "$root/proc"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
apt_in_root() { in_root apt-get -y -q "$@" >>"$deb_dir/apt.log" 2>&1 || { tail -30 "$deb_dir/apt.log" >&2; fail "apt-get $*"; }; }
cp "$deb_dir"/quelbix_"$version"_"$arch".deb "$deb_dir"/quelbix-editor_"$version"_"$arch".deb "$root/tmp/"
# Everything on disk but what apt and dpkg keep for themselves, to compare after the purge.
snapshot() {
  in_root find / -xdev \( -path /proc -o -path /tmp -o -path /var/cache -o -path /var/lib/apt \
    -o -path /var/lib/dpkg -o -path /var/log -o -path /root \) -prune -o -print | sort
}
: >"$deb_dir/apt.log"
apt_in_root update
snapshot >"$deb_dir/before"

step "quelbix alone: it only suggests the editor, so nothing of Qt or X comes with it"
packages_before=$(in_root dpkg-query -W -f='${Package}\n' | wc -l)
apt_in_root install "/tmp/quelbix_${version}_$arch.deb"
packages_after=$(in_root dpkg-query -W -f='${Package}\n' | wc -l)
[[ $((packages_after - packages_before)) -eq 1 ]] ||
  fail "installing quelbix added $((packages_after - packages_before)) packages"

printf 'A\001B\177\n\200' >"$root/tmp/strip-me"
in_root quelbix /tmp/strip-me || fail "the strip exited $?"
[[ "$(od -An -tx1 "$root/tmp/strip-me" | tr -d ' \n')" == 41420a ]] || fail "stripped to $(od -An -tx1 "$root/tmp/strip-me")"
# A headless server shows, changes, checks and resets the set from the shell.
in_root quelbix --allow 1 || fail "--allow exited $?"
[[ "$(in_root quelbix --show 2>/dev/null)" == 1,9-10,13,32-126 ]] || fail "--show after --allow 1"
printf 'A\001B\002' >"$root/tmp/check-me"
status=0
checked=$(in_root quelbix --check /tmp/check-me) || status=$?
[[ $status -eq 1 && "$checked" == "'/tmp/check-me': 1 of 4 bytes not allowed, the first at offset 3" ]] ||
  fail "--check: $status: $checked"
in_root quelbix --defaults || fail "--defaults exited $?"
[[ ! -e "$root/etc/xdg/Vorantic/Quelbix/Quelbix.dat" ]] || fail "--defaults left the settings file"
status=0
message=$(in_root DISPLAY=:9 quelbix 2>&1) || status=$?
[[ $status -eq 2 ]] || fail "without the editor quelbix exited $status, not 2: $message"
[[ "$message" == "quelbix: cannot show the editor: it is not installed; install the package quelbix-editor" ]] ||
  fail "without the editor: $message"

step "quelbix-editor, and the editor under Xvfb"
apt_in_root install --no-install-recommends "/tmp/quelbix-editor_${version}_$arch.deb" xvfb xdotool x11-utils
cat >"$root/tmp/show-editor" <<'SCRIPT'
set -eu
export XDG_RUNTIME_DIR=/tmp/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=:7
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# show-editor [ENV...]: the window's class and icon, then anything the editor printed.
show() {
  env "$@" quelbix >/tmp/editor.log 2>&1 &
  editor=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Quelbiron .*Vorantic' | head -n1)
  [ -n "$window" ] || { echo "no editor window"; cat /tmp/editor.log; exit 1; }
  xprop -id "$window" WM_CLASS
  xprop -id "$window" _NET_WM_ICON | head -n2
  kill "$editor"
  wait "$editor" || true
  sed 's/^/editor said: /' /tmp/editor.log
}
show
# A Wayland session without qt6-wayland (only recommended): the editor goes
# to X11 (Xwayland) at once, without Qt's missing-plugin warning.
echo "wayland session:"
show XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-quelbix-none
SCRIPT
shown=$(in_root sh /tmp/show-editor 2>&1) || fail "the editor: $shown"
[[ "$(grep -cx 'WM_CLASS(STRING) = "quelbix-editor", "Quelbiron"' <<<"$shown")" == 2 ]] || fail "WM_CLASS: $shown"
[[ "$(grep -c '^_NET_WM_ICON(CARDINAL) = ' <<<"$shown")" == 2 ]] || fail "no window icon: $shown"
grep -q 'wayland session:' <<<"$shown" || fail "the Wayland session run did not happen: $shown"
if grep 'editor said:' <<<"$shown" >&2; then fail "the editor printed messages"; fi
in_root dpkg-query -W -f='${Status}' qt6-wayland 2>/dev/null | grep -q 'ok installed' &&
  fail "qt6-wayland is installed, so the Wayland session run proves nothing"
grep -q 'StartupWMClass=Quelbiron' "$root/usr/share/applications/example.vorantic.Quelbix.desktop" ||
  fail "StartupWMClass does not name the window's class"

step "upgrade and remove keep the settings, purge removes them and the folders"
mkdir -p "$root/etc/xdg/Vorantic/Quelbix"
head -c 256 /dev/zero >"$root/etc/xdg/Vorantic/Quelbix/Quelbix.dat"
# A reinstall runs the old package's postrm with "upgrade".
in_root dpkg -i "/tmp/quelbix_${version}_$arch.deb" >>"$deb_dir/apt.log" 2>&1 || fail "reinstalling quelbix"
[[ -f "$root/etc/xdg/Vorantic/Quelbix/Quelbix.dat" ]] || fail "an upgrade deleted the settings file"
apt_in_root remove quelbix-editor quelbix
[[ -f "$root/etc/xdg/Vorantic/Quelbix/Quelbix.dat" ]] || fail "remove deleted the settings file"
# Root's record of an interrupted strip stays, with a warning: without it the
# next run would strip a half-stripped file as it stands.
mkdir -p "$root/var/lib/quelbix"
: >"$root/var/lib/quelbix/0000000000000801-12-0.strip"
apt_in_root purge --autoremove quelbix-editor quelbix xvfb xdotool x11-utils
[[ ! -e "$root/etc/xdg/Vorantic" ]] || fail "purge left $(find "$root/etc/xdg/Vorantic")"
[[ -f "$root/var/lib/quelbix/0000000000000801-12-0.strip" ]] || fail "purge removed a pending record"
grep -q 'keeping /var/lib/quelbix' "$deb_dir/apt.log" || fail "purge kept the records without a word"
rm -r "$root/var/lib/quelbix"
snapshot >"$deb_dir/after"
diff -u "$deb_dir/before" "$deb_dir/after" >&2 || fail "the purge left files behind (above)"
in_root dpkg-query -W -f='${Package} ${Status}\n' | grep -E '^quelbix' && fail "a package is left"
echo "fresh root: passed"
