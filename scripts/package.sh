#!/usr/bin/env bash
# Makes the Debian package out/tovarin_1.0-1_<arch>.deb: a build for /usr in build-deb/
# (the preset deb) of the game and the tool alone, as a distribution builds them (no tests), with the
# programs' links in /usr/games, where Debian keeps games (hardened linking), installed
# and packed by cpack with its dependencies worked out by dpkg-shlibdeps.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-deb"
out="$root/out"
# Each package build compiles the game again: through ccache where there is one, unless
# the caller chose a launcher (a configured build keeps the one it was made with).
if [[ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]] && command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
"$root/scripts/build.sh" deb
# Files made by the build get the usual modes whatever the caller's umask.
(umask 022 && cd "$build" && cpack -G DEB -B "$build/_packages" >/dev/null)
mkdir -p "$out"
deb=$(ls "$build"/_packages/tovarin_*.deb)
cp "$deb" "$out/"
echo "$out/$(basename "$deb")"
