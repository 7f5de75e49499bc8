#!/usr/bin/env bash
# Builds what the game needs to run (the program, its sounds, the sample stages; the help
# file is laid out when the build is configured) and starts it from its folder, where
# those files sit beside it. Tests, benchmarks and tools are left to scripts/build.sh and
# scripts/test.sh, so a first play on a fresh clone installs and waits for the game alone:
# a new build is configured without the tests, which scripts/test.sh turns on later.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --play
build="${TOVARIN_BUILD_DIR:-$root/build}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target tovarin tovarin_sounds tovarin_sample_stages
exec "$build/game/tovarin" "$@"
