#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the Debian package from a configured and built tree, unpacks it
# into a scratch root with dpkg -x and checks what a user would get: the
# files in their places, the package's relations, a manual page and a
# desktop entry that their checkers accept, and icons of the right size.
# Usage: packaging/package_test.sh BUILD_DIR VERSION
set -u
build=${1:?usage: package_test.sh BUILD_DIR VERSION}
version=${2:?usage: package_test.sh BUILD_DIR VERSION}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/trevalo-package.XXXXXX") || exit 2
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log" >&2
  echo "FAIL: cpack -G DEB did not build the package" >&2
  exit 1
fi
debs=("$tmp"/out/trevalo_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { ls -R "$tmp/out" >&2; echo "FAIL: no single trevalo_*.deb" >&2; exit 1; }
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = trevalo ] || fail "Package is '$(field Package)'"
case $(field Version) in "$version"*) ;; *) fail "Version is '$(field Version)', not $version" ;; esac
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
# Each relation is a comma-separated list; a name must stand as a whole entry.
has() { # LIST NAME
  tr ',' '\n' <<<"$1" | sed 's/^ *//; s/[ (].*//' | grep -qx "$2"
}
depends=$(field Depends) suggests=$(field Suggests)
for p in libfltk1.3 libxxhash0 diffutils; do has "$depends" "$p" || fail "Depends lacks $p: $depends"; done
for p in cvs subversion git; do has "$suggests" "$p" || fail "Suggests lacks $p: $suggests"; done
for p in cvs subversion; do has "$depends" "$p" && fail "Depends names $p, which is only suggested"; done

root=$tmp/root
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x failed" >&2; exit 1; }
expected="./usr/bin/trevalo
./usr/share/applications/trevalo.desktop
./usr/share/doc/trevalo/copyright
./usr/share/icons/hicolor/32x32/apps/trevalo.png
./usr/share/icons/hicolor/48x48/apps/trevalo.png
./usr/share/man/man1/trevalo.1.gz"
actual=$(cd "$root" && find . -type f | sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$actual"))"

copyright=$root/usr/share/doc/trevalo/copyright
grep -qx 'License: GPL-2.0-or-later' "$copyright" || fail "copyright file names no GPL-2.0-or-later licence"
dpkg-deb --field "$deb" Description | grep -q 'git' || fail "Description does not name git"

bin=$root/usr/bin/trevalo
[ -x "$bin" ] || fail "usr/bin/trevalo is not executable"
file -b "$bin" | grep -q '^ELF .*executable' || fail "usr/bin/trevalo is $(file -b "$bin")"

for size in 32 48; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/trevalo.png
  file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "${size}x${size} icon is $(file -b "$png")"
done

desktop=$root/usr/share/applications/trevalo.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop entry: $out"
grep -qx 'Exec=trevalo %F' "$desktop" || fail "desktop entry does not pass dropped paths: $(grep ^Exec= "$desktop")"
grep -qx 'Icon=trevalo' "$desktop" || fail "desktop entry does not name the icon"

man=$root/usr/share/man/man1/trevalo.1.gz
gzip -t "$man" || fail "manual page is not gzip data"
gzip -dc "$man" | grep -qF ".TH TREVALO 1 \"\" \"trevalo $version\"" ||
  fail "manual page does not name version $version: $(gzip -dc "$man" | grep '^\.TH')"
warnings=$(gzip -dc "$man" | groff -man -ww -z -t 2>&1)
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
text=$(gzip -dc "$man" | GROFF_NO_SGR=1 groff -man -Tutf8 -t 2>/dev/null | sed 's/.\x08//g')
for heading in NAME SYNOPSIS OPTIONS MODES FILTER SWITCHES "EXIT STATUS"; do
  grep -q "^$heading\$" <<<"$text" || fail "manual page has no $heading section"
done
for word in --help --version LIBRERIA PROGETTO FILES/DIRS "Includi Subdir." \
    "Elenca solo le differenze" "Ignora maiuscole/minuscole"; do
  grep -qF -- "$word" <<<"$text" || fail "manual page does not mention $word"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package ok: $(basename "$deb")"
