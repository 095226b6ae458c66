#!/usr/bin/env bash
# Checks the install tree and the Debian package of a built release tree:
#   packaging/check-install.sh BUILD_DIR
# 1. `cmake --install` into a temporary prefix gives the expected layout;
# 2. desktop-file-validate and appstreamcli validate accept the installed files;
# 3. the manual page renders with man and no warning from groff;
# 4. cpack builds lumaweave_<version>_amd64.deb; lintian finds no error and no warning;
# 5. the package unpacked with dpkg -x starts offscreen and paints the set-up page with
#    its pictures and translations exactly as the build-folder start does; without its
#    pictures, or without its translations, the page differs.
set -euo pipefail
build="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

echo "-- install tree"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
expected=(
  bin/Lumaweave
  share/lumaweave/Images/background.png
  share/lumaweave/Images/Play.png
  share/lumaweave/Language/en.qm share/lumaweave/Language/de.qm share/lumaweave/Language/th.qm
  lib/udev/rules.d/70-lumaweave.rules
  share/applications/lumaweave.desktop
  share/metainfo/org.lumaweave.Lumaweave.metainfo.xml
  share/doc/lumaweave/copyright share/doc/lumaweave/changelog.gz
  share/man/man1/Lumaweave.1.gz share/man/man1/lumaweave-player.1.gz
  bin/lumaweave-player
)
for size in 16 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/lumaweave.png"); done
for f in "${expected[@]}"; do [ -s "$prefix/$f" ] || fail "missing from the install tree: $f"; done
[ "$(ls "$prefix/share/lumaweave/Language" | grep -c '\.qm$')" -eq 11 ] || fail "not eleven translations installed"
[ -z "$(find "$prefix" -name .stamp)" ] || fail "build stamps installed"
[ -x "$prefix/bin/Lumaweave" ] || fail "bin/Lumaweave is not executable"
[ -n "$(find "$prefix/lib" -path '*/lumaweave/lighting/lwsimlighting.so')" ] || fail "the simulated lighting service is not installed"
[ -n "$(find "$prefix/lib" -path '*/lumaweave/audio/lwsongdecoder.so')" ] || fail "the song decoder is not installed"
identify -format '%wx%h' "$prefix/share/icons/hicolor/48x48/apps/lumaweave.png" | grep -qx 48x48 || fail "the 48x48 icon is not 48x48"

echo "-- desktop entry and metainfo"
desktop-file-validate "$prefix/share/applications/lumaweave.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.lumaweave.Lumaweave.metainfo.xml"

echo "-- manual page"
page="$prefix/share/man/man1/Lumaweave.1.gz"
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
rendered="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)"
for section in NAME SYNOPSIS OPTIONS FILES ENVIRONMENT "DEVICE ACCESS"; do
  grep -q "^$section" <<<"$rendered" || fail "the manual page renders without its $section section"
done
grep -q -- '--virtual-rig' <<<"$rendered" || fail "the manual page does not name --virtual-rig"

echo "-- Debian package"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$build/lumaweave_${version}_amd64.deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
[ -s "$deb" ] || fail "cpack made no $deb"
dpkg-deb -f "$deb" Depends | grep -q libqt5widgets5 || fail "the package declares no Qt dependency"
lintian_out="$scratch/lintian.txt"
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$lintian_out" 2>&1; then
  cat "$lintian_out"
  fail "lintian found errors or warnings in $deb"
fi
if [ -s "$lintian_out" ]; then echo "lintian notes:"; sed 's/^/  /' "$lintian_out"; fi
dpkg-deb -c "$deb" | grep '/usr/share/man/man1/Lumaweave.1.gz$' >/dev/null || fail "the package holds no manual page"

echo "-- the unpacked package starts and finds its pictures and translations"
# shot NAME EXECUTABLE: starts the editor on the virtual rig in German with a home of its
# own on a virtual screen, and takes a picture of the screen.
shot() {
  local name="$1" exe="$2" home="$scratch/home-$1"
  mkdir -p "$home/config/Vk/Lumaweave" "$home/run"
  chmod 700 "$home/run"
  printf '[General]\nLanguage=7\n' >"$home/config/Vk/Lumaweave/Fanpositionini.ini"
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x900x24" sh -c \
      "\"$exe\" --virtual-rig >\"$scratch/$name.log\" 2>&1 & pid=\$!; sleep 5; import -window root \"$scratch/$name.png\"; kill \$pid; wait \$pid 2>/dev/null || true"
  [ -s "$scratch/$name.png" ] || fail "no picture of the $name start"
}
differs() { # AE pixel count between two pictures
  compare -metric AE "$scratch/$1.png" "$scratch/$2.png" null: 2>&1 >/dev/null | cut -d' ' -f1 || true
}
root="$scratch/root"
dpkg -x "$deb" "$root"
[ -x "$root/usr/bin/Lumaweave" ] || fail "the package holds no usr/bin/Lumaweave"
shot build "$build/bin/Lumaweave"
shot package "$root/usr/bin/Lumaweave"
[ "$(differs build package)" = 0 ] || fail "the packaged start paints differently from the build-folder start ($(differs build package) pixels)"
for part in Images Language; do
  cp -a "$root" "$scratch/root-no-$part"
  rm -rf "$scratch/root-no-$part/usr/share/lumaweave/$part"
  shot "no-$part" "$scratch/root-no-$part/usr/bin/Lumaweave"
  [ "$(differs package "no-$part")" != 0 ] || fail "a start without its $part paints the same: the check sees nothing"
done
echo "check-install: all checks passed ($deb)"
