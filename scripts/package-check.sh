#!/usr/bin/env bash
# Builds the Debian package and checks it: its name and control fields, its contents
# against what `cmake --install` puts under /usr, the programs in it, and lintian (no
# errors; the warnings that remain are explained in the README's install section).
# Exits 77 (skipped) where there is no dpkg-deb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing: package check skipped"; exit 77; }
build="$root/build-deb"
deb=$("$root/scripts/package.sh" | tail -n 1)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package check: $*" >&2; exit 1; }

arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "tovarin_1.0-1_${arch}.deb" ] || fail "unexpected file name $(basename "$deb")"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tovarin ] || fail "Package is $(field Package)"
[ "$(field Version)" = 1.0-1 ] || fail "Version is $(field Version)"
[ "$(field Section)" = games ] || fail "Section is $(field Section)"
depends=$(field Depends)
for dep in libqt6widgets6 libqt6multimedia6 libqt6gui6 libc6 fonts-ipafont-gothic fonts-ipafont-mincho \
           libwayland-client0 qt6-base-abi; do
  grep -q "\b$dep\b" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# The same files and links as an install of the same build into /usr.
DESTDIR="$scratch/installed" cmake --install "$build" >/dev/null
(cd "$scratch/installed" && find . -mindepth 1 ! -type d | sed 's|^\./|/|' | sort) >"$scratch/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$scratch/packed"
if ! diff -u "$scratch/expected" "$scratch/packed"; then fail "contents differ from the install layout"; fi
for f in /usr/games/tovarin /usr/games/tovarin-stage /usr/share/applications/tovarin.desktop \
  /usr/share/mime/packages/tovarin.xml /usr/share/metainfo/io.github.tovarin.Tovarin.metainfo.xml \
  /usr/share/man/man6/tovarin.6.gz /usr/share/man/man6/tovarin-stage.6.gz \
  /usr/share/doc/tovarin/copyright /usr/share/doc/tovarin/changelog.Debian.gz \
  /usr/share/org.kde.syntax-highlighting/syntax/tovarin-stage.xml \
  /usr/share/gtksourceview-4/language-specs/tovarin-stage.lang \
  /usr/share/gtksourceview-5/language-specs/tovarin-stage.lang \
  /usr/share/vim/vimfiles/syntax/tovarin.vim /usr/share/vim/vimfiles/ftdetect/tovarin.vim \
  /usr/share/nvim/site/syntax/tovarin.vim /usr/share/nvim/site/ftdetect/tovarin.vim; do
  grep -qx "$f" "$scratch/packed" || fail "$f is not in the package"
done

# The programs in the package run from where the package puts them.
dpkg-deb -x "$deb" "$scratch/root"
"$scratch/root/usr/games/tovarin" --version | grep -qx "Tovarin 1.0" || fail "tovarin --version"
gamedir=$(dirname "$(readlink -f "$scratch/root/usr/games/tovarin-stage")")
(cd "$gamedir" && QT_QPA_PLATFORM=offscreen LANG=C "$scratch/root/usr/games/tovarin-stage" check RENSHU.TVD |
  head -n 1 | grep -qx "RENSHU.TVD: OK") || fail "tovarin-stage check on the packaged sample stage"

# lintian: errors fail the check; warnings are shown.
if command -v lintian >/dev/null; then
  lintian_args=(--tag-display-limit 0)
  [ "$(id -u)" -ne 0 ] || lintian_args+=(--allow-root)
  report=$(lintian "${lintian_args[@]}" "$deb" || true)
  [ -z "$report" ] || echo "$report"
  if grep -q '^E: ' <<<"$report"; then fail "lintian reports errors"; fi
else
  echo "lintian missing: its check skipped"
fi
echo "package check: $deb is sound"
