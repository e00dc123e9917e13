#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# package_test.sh DEB_DIR VERSION APP_ID
# Checks the two .debs as a packager would: lintian, the control fields, each
# package's files, the hardening, the desktop entry, the metainfo, the man
# page, that the ids agree, and the programs as extracted from them.
set -euo pipefail

deb_dir=$(realpath "$1")
version=$2 app_id=$3
arch=$(dpkg --print-architecture)
cli=$deb_dir/quelbix_${version}_$arch.deb
editor=$deb_dir/quelbix-editor_${version}_$arch.deb
scratch=$(mktemp -d /tmp/quelbix-package-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 143' TERM INT

failures=0
# grep -q would end a pipeline early and fail it under pipefail.
has() { grep "$@" >/dev/null; }
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
for deb in "$cli" "$editor"; do
  [[ -f "$deb" ]] || { echo "FAIL: no $deb (package.build makes it)" >&2; exit 1; }
done
for tool in lintian appstreamcli desktop-file-validate mandoc readelf; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps --test)" >&2; exit 1; }
done

# --- lintian: no tag of any level; overrides carry their reasons.
lintian --pedantic --display-info --tag-display-limit 0 "$cli" "$editor" 2>&1 |
  grep -v '^running with root privileges' >"$scratch/lintian" || true
if [[ -s "$scratch/lintian" ]]; then
  cat "$scratch/lintian" >&2
  fail "lintian --pedantic reports tags"
fi

# --- control fields
field() { dpkg-deb -f "$1" "$2"; }
# The package names of a relation field, alternatives and versions dropped.
names() { field "$1" "$2" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | sed '/^$/d' | sort; }
for deb in "$cli" "$editor"; do
  label=$(basename "$deb")
  [[ "$(field "$deb" Version)" == "$version" ]] || fail "$label: Version is '$(field "$deb" Version)'"
  [[ "$(field "$deb" Architecture)" == "$arch" ]] || fail "$label: Architecture is '$(field "$deb" Architecture)'"
  [[ "$(field "$deb" Maintainer)" == "Vorantic Inc. <support@vorantic.example>" ]] ||
    fail "$label: Maintainer is '$(field "$deb" Maintainer)'"
  [[ "$(field "$deb" Section)" == utils ]] || fail "$label: Section is '$(field "$deb" Section)'"
  [[ "$(field "$deb" Homepage)" == "https://www.vorantic.example/" ]] || fail "$label: Homepage"
done
[[ "$(field "$cli" Package)" == quelbix ]] || fail "Package is '$(field "$cli" Package)'"
[[ "$(field "$editor" Package)" == quelbix-editor ]] || fail "Package is '$(field "$editor" Package)'"
[[ "$(field "$cli" Description | head -n1)" == "Strip unwanted byte values from a file in place" ]] ||
  fail "quelbix summary: $(field "$cli" Description | head -n1)"
[[ "$(field "$editor" Description | head -n1)" == "editor of the byte values quelbix keeps" ]] ||
  fail "quelbix-editor summary: $(field "$editor" Description | head -n1)"

# The command-line package: the C runtime only (and the C++ runtime when it
# is linked dynamically), nothing of Qt or X.
names "$cli" Depends >"$scratch/cli-depends"
grep -qx libc6 "$scratch/cli-depends" || fail "quelbix Depends lacks libc6: $(field "$cli" Depends)"
if grep -vxE 'libc6|libstdc\+\+6|libgcc-s1' "$scratch/cli-depends" >&2; then
  fail "quelbix depends on more than the C and C++ runtimes: $(field "$cli" Depends)"
fi
if grep -iE 'qt|x11|xcb|libgl|wayland|font|xkb' "$scratch/cli-depends" >&2; then
  fail "quelbix depends on Qt or X"
fi
# A server install from a repository pulls nothing but libc: the editor is
# only suggested.
[[ "$(names "$cli" Suggests)" == quelbix-editor ]] || fail "quelbix Suggests: $(field "$cli" Suggests)"
[[ -z "$(field "$cli" Recommends)" ]] || fail "quelbix Recommends: $(field "$cli" Recommends)"
[[ "$(field "$cli" Multi-Arch)" == foreign ]] || fail "quelbix Multi-Arch: '$(field "$cli" Multi-Arch)'"

field "$editor" Depends | tr ',' '\n' | sed 's/^ *//' >"$scratch/editor-depends"
grep -qx "quelbix (= $version)" "$scratch/editor-depends" || fail "quelbix-editor does not depend on quelbix (= $version)"
names "$editor" Depends >"$scratch/editor-depends"
for dependency in qt6-qpa-plugins libqt6widgets6 libqt6svg6 hicolor-icon-theme libc6; do
  grep -qx "$dependency" "$scratch/editor-depends" || fail "quelbix-editor Depends lacks $dependency"
done
names "$editor" Recommends >"$scratch/editor-recommends"
for recommendation in qt6-wayland pkexec fonts-liberation; do
  grep -qx "$recommendation" "$scratch/editor-recommends" || fail "quelbix-editor Recommends lacks $recommendation"
done

# --- files: exactly these in each package; nothing below /etc, no settings file
files() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ {print $1, $6}' | sort -k2; }
cat >"$scratch/cli-files" <<'LIST'
-rw-r--r-- ./usr/share/bash-completion/completions/quelbix
-rw-r--r-- ./usr/share/doc/quelbix/changelog.gz
-rw-r--r-- ./usr/share/doc/quelbix/copyright
-rw-r--r-- ./usr/share/fish/vendor_completions.d/quelbix.fish
-rw-r--r-- ./usr/share/lintian/overrides/quelbix
-rw-r--r-- ./usr/share/man/man1/quelbix.1.gz
-rw-r--r-- ./usr/share/zsh/vendor-completions/_quelbix
-rwxr-xr-x ./usr/bin/quelbix
LIST
cat >"$scratch/editor-files" <<LIST
-rw-r--r-- ./usr/share/applications/$app_id.desktop
-rw-r--r-- ./usr/share/doc/quelbix-editor/changelog.gz
-rw-r--r-- ./usr/share/doc/quelbix-editor/copyright
-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/24x24/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/$app_id.png
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/$app_id.svg
-rw-r--r-- ./usr/share/lintian/overrides/quelbix-editor
-rw-r--r-- ./usr/share/metainfo/$app_id.metainfo.xml
-rw-r--r-- ./usr/share/polkit-1/actions/$app_id.policy
-rwxr-xr-x ./usr/libexec/quelbix/quelbix-editor
-rwxr-xr-x ./usr/libexec/quelbix/quelbix-settings-helper
LIST
for package in cli editor; do
  deb=$cli
  [[ $package == editor ]] && deb=$editor
  sort -k2 -o "$scratch/$package-files" "$scratch/$package-files"
  diff -u "$scratch/$package-files" <(files "$deb") >&2 || fail "the files of $(basename "$deb") differ from the list"
  if dpkg-deb --contents "$deb" | awk '{print $6}' | grep -E '^\./etc/|Quelbix\.dat' >&2; then
    fail "$(basename "$deb") ships a settings file or something in /etc"
  fi
done
# Purge, and only purge, removes the settings file.
dpkg-deb --ctrl-tarfile "$cli" | tar -x -O ./postrm >"$scratch/postrm" || fail "quelbix has no postrm"
grep -q '"$1" = "purge"' "$scratch/postrm" && grep -q '/etc/xdg/Vorantic/Quelbix' "$scratch/postrm" ||
  fail "the postrm does not remove the settings on purge"

root=$scratch/root
dpkg-deb -x "$cli" "$root"

# --- documents: DEP-5 copyright of the MIT (Expat) licence, changelog, man page
for package in quelbix quelbix-editor; do
  [[ $package == quelbix-editor ]] && dpkg-deb -x "$editor" "$scratch/editor-only"
  doc=$root/usr/share/doc/$package
  [[ $package == quelbix-editor ]] && doc=$scratch/editor-only/usr/share/doc/$package
  copyright=$doc/copyright
  [[ "$(head -n1 "$copyright")" == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "$package: the copyright file is not DEP-5"
  grep -qx 'Copyright: 2026 Vorantic, Inc.' "$copyright" || fail "$package: no copyright holder line"
  [[ "$(grep -c '^License: Expat$' "$copyright")" == 2 ]] || fail "$package: not under the Expat (MIT) licence"
  [[ "$(gzip -dc "$doc/changelog.gz" | head -n1)" == "quelbix ($version) stable; urgency=medium" ]] ||
    fail "$package: changelog starts with $(gzip -dc "$doc/changelog.gz" | head -n1)"
done
gzip -dc "$root/usr/share/man/man1/quelbix.1.gz" >"$scratch/quelbix.1"
grep -qE "^\\.TH QUELBIX 1 [0-9]{4}-[0-9]{2}-[0-9]{2} \"quelbix $version\"" "$scratch/quelbix.1" ||
  fail "man page header: $(head -n1 "$scratch/quelbix.1")"
grep -qF '.I /usr/libexec/quelbix/quelbix\-editor' "$scratch/quelbix.1" || fail "the man page misses the editor's path"
if grep -n '@' "$scratch/quelbix.1" | grep -v 'vorantic\.example' >&2; then fail "the man page keeps a placeholder"; fi
mandoc -Tlint -W warning "$scratch/quelbix.1" >&2 || fail "mandoc -Tlint warns on the man page"

# --- hardening of both executables: PIE, read-only relocations bound at
# start, stack protector, no .comment
dpkg-deb -x "$editor" "$root"
for program in usr/bin/quelbix usr/libexec/quelbix/quelbix-editor usr/libexec/quelbix/quelbix-settings-helper; do
  elf=$root/$program
  readelf -h "$elf" | has 'Type: *DYN' || fail "$program is not position-independent"
  readelf -lW "$elf" | has GNU_RELRO || fail "$program has no RELRO segment"
  readelf -dW "$elf" | has -E 'FLAGS.*\bNOW\b' || fail "$program is not bound at start (-z now)"
  readelf -SW "$elf" | has '\.comment' && fail "$program keeps .comment"
  readelf --dyn-syms -W "$elf" | has '__stack_chk_fail' || fail "$program has no stack protector"
done
readelf -dW "$root/usr/libexec/quelbix/quelbix-editor" | has -E 'R(UN)?PATH' &&
  fail "the packaged editor keeps a build-tree library path"
# A strip loads no Qt; the C++ runtime is linked the way Depends says.
readelf -dW "$root/usr/bin/quelbix" | grep -E 'NEEDED.*libQt' >&2 && fail "the packaged quelbix needs Qt"
needs_libstdcxx=0
readelf -dW "$root/usr/bin/quelbix" | has 'NEEDED.*libstdc++' && needs_libstdcxx=1
depends_libstdcxx=0
grep -qx 'libstdc++6' "$scratch/cli-depends" && depends_libstdcxx=1
[[ $needs_libstdcxx == "$depends_libstdcxx" ]] || fail "quelbix's libstdc++ link and its Depends disagree"

# --- the desktop entry, the metainfo, the icons, and that the ids agree
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate rejects $app_id.desktop"
appstreamcli validate --pedantic --no-net "$metainfo" >"$scratch/appstream" 2>&1 ||
  { cat "$scratch/appstream" >&2; fail "appstreamcli validate rejects the metainfo"; }
for line in 'Name=Quelbiron' 'Exec=quelbix' "Icon=$app_id" 'Type=Application' 'StartupWMClass=Quelbiron'; do
  grep -qx "$line" "$desktop" || fail "$app_id.desktop lacks $line"
done
grep -qx 'Categories=Utility;TextTools;' "$desktop" || fail "the desktop entry's categories: $(grep ^Categories= "$desktop")"
xml() { xmllint --xpath "string($1)" "$metainfo"; }
[[ "$(xml /component/id)" == "$app_id" ]] || fail "metainfo id is $(xml /component/id)"
[[ "$(xml '/component/launchable[@type="desktop-id"]')" == "$app_id.desktop" ]] || fail "metainfo launchable"
[[ "$(xml /component/icon)" == "$app_id" ]] || fail "metainfo icon"
[[ "$(xml /component/project_license)" == MIT ]] || fail "metainfo licence"
[[ "$(xml /component/releases/release/@version)" == "$version" ]] || fail "metainfo release"
# The editor's package ships no program on the PATH: quelbix is the other one's.
[[ -z "$(xml /component/provides/binary)" ]] || fail "metainfo provides a binary that quelbix ships"
[[ -n "$(xml '/component/screenshots/screenshot[@type="default"]/image')" ]] || fail "metainfo screenshot"
for size in 16 24 32 48; do
  file "$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png" | has "PNG image data, $size x $size" ||
    fail "the $size px icon is not a $size x $size PNG"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the scalable icon is not an SVG"
# The editor names its desktop entry (the Wayland app_id) and its icon by the id.
grep -qaF "$app_id" "$root/usr/libexec/quelbix/quelbix-editor" || fail "the editor does not carry the id $app_id"

# --- the programs as extracted
status=0 err=
run_quelbix() {
  local program=$1 config_dir=$2
  shift 2
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
      QUELBIX_SETTINGS_DIR="$config_dir" XDG_RUNTIME_DIR="$scratch/runtime" "$@" \
      "$program" "${quelbix_args[@]}" 2>"$scratch/stderr" || status=$?
  err=$(cat "$scratch/stderr")
}
mkdir -m 700 "$scratch/runtime"

printf 'keep\tthis\r\n\x00\x01\x1f\x7f\x80\xfe\xff ~end' >"$scratch/fixture"
quelbix_args=("$scratch/fixture")
run_quelbix "$root/usr/bin/quelbix" "$scratch/no-settings"
[[ $status -eq 0 && "$(cat "$scratch/fixture")" == $'keep\tthis\r\n ~end' ]] ||
  fail "extracted strip: status $status, left $(od -An -c "$scratch/fixture"): $err"
quelbix_args=(--frobnicate)
run_quelbix "$root/usr/bin/quelbix" "$scratch/no-settings"
[[ $status -eq 64 && "$err" == *"unrecognized option '--frobnicate'"* ]] || fail "unknown option: $status: $err"

# quelbix finds the packaged editor: the editor itself reports, in one line,
# that the platform cannot be opened, so it was started.
quelbix_args=()
run_quelbix "$root/usr/bin/quelbix" "$scratch/no-settings" QT_QPA_PLATFORM=quelbix-none
[[ $status -eq 1 ]] || fail "editor start without a platform exited $status, not 1: $err"
[[ "$err" == "quelbix: cannot show the editor: the display cannot be opened" ]] ||
  fail "the packaged editor was not started: $err"

# The allowed set from the shell, and a check that changes nothing.
quelbix_args=(--set 65-90)
run_quelbix "$root/usr/bin/quelbix" "$scratch/settings"
[[ $status -eq 0 ]] || fail "--set exited $status: $err"
quelbix_args=(--show)
run_quelbix "$root/usr/bin/quelbix" "$scratch/settings" >"$scratch/shown"
[[ $status -eq 0 && "$(cat "$scratch/shown")" == 65-90 ]] || fail "--show: $status, $(cat "$scratch/shown"): $err"
printf 'ABcD' >"$scratch/to-check"
quelbix_args=(--check "$scratch/to-check")
run_quelbix "$root/usr/bin/quelbix" "$scratch/settings" >"$scratch/checked"
[[ $status -eq 1 && "$(cat "$scratch/checked")" == "'$scratch/to-check': 1 of 4 bytes not allowed, the first at offset 2" ]] ||
  fail "--check: $status, $(cat "$scratch/checked"): $err"
quelbix_args=(--defaults)
run_quelbix "$root/usr/bin/quelbix" "$scratch/settings"
[[ $status -eq 0 && ! -e "$scratch/settings/Vorantic/Quelbix/Quelbix.dat" ]] || fail "--defaults: $status: $err"
if ldd "$root/usr/libexec/quelbix/quelbix-editor" | grep 'not found' >&2; then
  fail "the packaged editor misses libraries"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package test passed: $(basename "$cli") $(basename "$editor")"
