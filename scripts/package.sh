#!/usr/bin/env bash
# Makes the Debian package out/tovarin_1.0-1_<arch>.deb: a build for /usr in build-deb/
# of the game and the tool alone, as a distribution builds them (no tests), with the
# programs' links in /usr/games, where Debian keeps games (hardened linking), installed
# and packed by cpack with its dependencies worked out by dpkg-shlibdeps.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TOVARIN_DEB_BUILD_DIR:-$root/build-deb}"
out="${TOVARIN_DEB_OUT_DIR:-$root/out}"
"$root/scripts/deps.sh"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DBUILD_TESTING=OFF -DTOVARIN_BUILD_BENCHMARKS=OFF -DTOVARIN_BUILD_FUZZERS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DTOVARIN_DEBIAN_DOCS=ON \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
# Files made by the build get the usual modes whatever the caller's umask.
(umask 022 && cd "$build" && cpack -G DEB -B "$build/_packages" >/dev/null)
mkdir -p "$out"
deb=$(ls "$build"/_packages/tovarin_*.deb)
cp "$deb" "$out/"
echo "$out/$(basename "$deb")"
