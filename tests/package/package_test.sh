#!/usr/bin/env bash
# package_test.sh SOURCE_DIR VERSION
# Builds the Debian package with scripts/package in a scratch directory,
# checks its control fields and files, runs quelbix extracted from it, and,
# as root with QUELBIX_PACKAGE_INSTALL=1, installs it with apt-get, runs the
# installed program and removes the package again.
set -euo pipefail

source_dir=$(realpath "$1")
version=$2
scratch=$(mktemp -d /tmp/quelbix-package-test.XXXXXX)
installed_here=0

cleanup() {
  if [[ $installed_here -eq 1 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quelbix >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
# A timeout or Ctrl-C still cleans up.
trap 'exit 143' TERM INT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs quelbix with private settings and lock folders; sets status, err.
run_quelbix() {
  local program=$1 config_dir=$2
  shift 2
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
      XDG_CONFIG_DIRS="$config_dir" XDG_RUNTIME_DIR="$scratch/runtime" "$@" \
      "$program" "${quelbix_args[@]}" 2>"$scratch/stderr" || status=$?
  err=$(cat "$scratch/stderr")
}

# A default-set strip and a strip with a saved set, both checked byte for byte.
check_strips() {
  local program=$1 label=$2

  printf 'keep\tthis\r\n\x00\x01\x1f\x7f\x80\xfe\xff ~end' >"$scratch/fixture"
  printf 'keep\tthis\r\n ~end' >"$scratch/expected"
  quelbix_args=("$scratch/fixture")
  run_quelbix "$program" "$scratch/no-settings"
  [[ $status -eq 0 ]] || fail "$label: default-set strip exited $status: $err"
  cmp -s "$scratch/fixture" "$scratch/expected" ||
    fail "$label: default-set strip left $(od -An -c "$scratch/fixture")"

  # Only 'a' and 'b' allowed.
  local folder=$scratch/settings/Vorantic/Quelbix
  mkdir -p "$folder"
  head -c 256 /dev/zero >"$folder/Quelbix.dat"
  printf '\x01\x01' | dd of="$folder/Quelbix.dat" bs=1 seek=97 conv=notrunc status=none
  printf 'abcab\ncba\x00' >"$scratch/fixture"
  run_quelbix "$program" "$scratch/settings"
  [[ $status -eq 0 ]] || fail "$label: saved-set strip exited $status: $err"
  [[ "$(cat "$scratch/fixture")" == "ababba" ]] ||
    fail "$label: saved-set strip left $(od -An -c "$scratch/fixture")"

  quelbix_args=("$scratch/missing")
  run_quelbix "$program" "$scratch/no-settings"
  [[ $status -eq 1 ]] || fail "$label: a missing file exited $status, not 1"
  [[ -n "$err" ]] || fail "$label: a missing file printed no message"
  [[ ! -e "$scratch/missing" ]] || fail "$label: a missing file was created"
}

mkdir -m 700 "$scratch/runtime"
mkdir -m 755 "$scratch/out"

echo "Building the package (Release) in $scratch/build" >&2
if ! deb=$("$source_dir/scripts/package" "$scratch/build" 2>"$scratch/build.log"); then
  cat "$scratch/build.log" >&2
  echo "FAIL: scripts/package failed" >&2
  exit 1
fi
[[ "$(basename "$deb")" == quelbix_"$version"_*.deb ]] || fail "unexpected package name $deb"
# Readable by apt's unprivileged download user.
cp "$deb" "$scratch/out/"
deb=$scratch/out/$(basename "$deb")
chmod 644 "$deb"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == quelbix ]] || fail "Package is '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] ||
  fail "Architecture is '$(field Architecture)'"
[[ "$(field Maintainer)" == "Vorantic, Inc. <support@vorantic.example>" ]] ||
  fail "Maintainer is '$(field Maintainer)'"
[[ "$(field Section)" == utils ]] || fail "Section is '$(field Section)'"
[[ -n "$(field Description)" ]] || fail "no Description"
# The package names in Depends, alternatives and versions dropped.
dpkg-deb --info "$deb" | sed -n 's/^ Depends: //p' | tr ',|' '\n\n' |
  sed 's/(.*//; s/ //g' >"$scratch/depends"
# qt6-qpa-plugins is the one the library scan cannot find; libqt6widgets6
# shows that the scan ran.
for dependency in qt6-qpa-plugins libqt6widgets6 libc6; do
  grep -qx "$dependency" "$scratch/depends" || fail "Depends lacks $dependency: $(field Depends)"
done
# Without pkexec a normal user cannot save the machine-wide set.
[[ ", $(field Recommends), " == *", pkexec, "* ]] || fail "Recommends lacks pkexec: $(field Recommends)"

# Files: exactly these, nothing below /etc, no settings file.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $1, $6}' | sort -k2 >"$scratch/files"
cat >"$scratch/expected-files" <<'LIST'
-rw-r--r-- ./usr/share/applications/quelbix.desktop
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/quelbix.svg
-rw-r--r-- ./usr/share/man/man1/quelbix.1.gz
-rwxr-xr-x ./usr/bin/quelbix
-rwxr-xr-x ./usr/libexec/quelbix/quelbix-editor
-rwxr-xr-x ./usr/libexec/quelbix/quelbix-settings-helper
-rw-r--r-- ./usr/share/polkit-1/actions/example.vorantic.Quelbix.policy
LIST
sort -k2 -o "$scratch/expected-files" "$scratch/expected-files"
diff -u "$scratch/expected-files" "$scratch/files" >&2 || fail "the package's files differ from the list above"
if dpkg-deb --contents "$deb" | awk '{print $6}' | grep -E '^\./etc/|Quelbix\.dat' >&2; then
  fail "the package ships a settings file or something in /etc"
fi

# The program as extracted from the package.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
check_strips "$root/usr/bin/quelbix" "extracted"
# pkexec starts the helper only by the path its polkit action names.
grep -qF '<annotate key="org.freedesktop.policykit.exec.path">/usr/libexec/quelbix/quelbix-settings-helper</annotate>' \
  "$root/usr/share/polkit-1/actions/example.vorantic.Quelbix.policy" || fail "the policy names another helper path"
# A strip loads no Qt and no shared C++ runtime.
if readelf -d "$root/usr/bin/quelbix" | grep -E 'NEEDED.*(libQt|libstdc\+\+)' >&2; then
  fail "the packaged quelbix needs Qt or libstdc++"
fi

# quelbix finds the packaged editor: Qt itself reports the missing platform
# plugin, so the editor was started (a missing editor fails before Qt loads).
quelbix_args=()
run_quelbix "$root/usr/bin/quelbix" "$scratch/no-settings" QT_QPA_PLATFORM=quelbix-none
[[ $status -eq 2 ]] || fail "editor start without a platform exited $status, not 2: $err"
[[ "$err" == *'"quelbix-none"'* ]] || fail "the packaged editor was not started: $err"
if readelf -d "$root/usr/libexec/quelbix/quelbix-editor" | grep -E 'R(UN)?PATH' >&2; then
  fail "the packaged editor keeps a build-tree library path"
fi
if ldd "$root/usr/libexec/quelbix/quelbix-editor" | grep 'not found' >&2; then
  fail "the packaged editor misses libraries"
fi

desktop=$root/usr/share/applications/quelbix.desktop
desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate rejects quelbix.desktop"
for line in 'Name=Quelbiron' 'Exec=quelbix' 'Icon=quelbix' 'Type=Application'; do
  grep -qx "$line" "$desktop" || fail "quelbix.desktop lacks $line"
done
grep -qE '^Categories=(.*;)?Utility;' "$desktop" || fail "quelbix.desktop is not in Utility"
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/quelbix.svg" || fail "the icon is not an SVG"
gzip -dc "$root/usr/share/man/man1/quelbix.1.gz" | grep -q "^\\.TH QUELBIX 1 .*\"quelbix $version\"" ||
  fail "the man page is not a gzipped quelbix(1) of version $version"

# The real installation, only where it was asked for.
if [[ "${QUELBIX_PACKAGE_INSTALL:-}" != 1 ]]; then
  echo "Not installing on this machine (set QUELBIX_PACKAGE_INSTALL=1 as root to)" >&2
elif [[ $(id -u) -ne 0 ]] || ! command -v apt-get >/dev/null; then
  echo "Not installing on this machine: needs root and apt-get" >&2
elif dpkg-query -W -f='${Status}' quelbix 2>/dev/null | grep -q 'ok installed'; then
  echo "Not installing on this machine: quelbix is installed already" >&2
else
  installed_here=1
  if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" \
       >"$scratch/apt.log" 2>&1; then
    cat "$scratch/apt.log" >&2
    fail "apt-get install $deb failed"
  else
    check_strips /usr/bin/quelbix "installed"
    [[ -f /usr/share/applications/quelbix.desktop ]] || fail "installed: no desktop entry"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quelbix >"$scratch/apt.log" 2>&1 ||
      { cat "$scratch/apt.log" >&2; fail "apt-get purge quelbix failed"; }
    installed_here=0
    for path in /usr/bin/quelbix /usr/libexec/quelbix /usr/share/applications/quelbix.desktop; do
      [[ ! -e "$path" ]] || fail "$path is left after removing the package"
    done
  fi
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package test passed: $(basename "$deb")"
