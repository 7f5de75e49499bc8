#!/usr/bin/env bash
# Builds everything and runs every test: the full build (game, dialogs, tools,
# benchmarks, fuzzer, tests under Qt's offscreen platform); the game and the tool
# alone, as a distribution configures them, without any test library; then the
# core and stage files again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Each build is a preset of CMakePresets.json in its own folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

"$root/scripts/build.sh" default
# Qt's offscreen platform for the tests (the test preset says so too) and for the programs
# the package check runs.
export QT_QPA_PLATFORM=offscreen
ctest --preset default --parallel "$jobs"

echo "== The game and the tool alone (no tests, benchmarks or fuzzer) =="
# A fresh cache, so that whatever was looked for is this configure's doing.
rm -f build-plain/CMakeCache.txt
cmake --preset plain >/dev/null
# A package found leaves its <Name>_DIR (or GTEST_*) in the cache.
if found=$(grep -E '^(GTest|GTEST|GMock|benchmark|Qt6Test)[A-Za-z_]*:[A-Z]+=' build-plain/CMakeCache.txt |
           grep -v -- '-NOTFOUND$'); then
  echo "The configure without tests looked for a test or benchmark library:" >&2
  echo "$found" >&2
  exit 1
fi
cmake --build --preset plain --parallel "$jobs"
for program in tovarin tovarin-stage; do
  [[ -x "build-plain/game/$program" ]] || { echo "The build without tests made no $program" >&2; exit 1; }
done

# The Debian package, where the machine has the tools to make one.
if command -v dpkg-deb >/dev/null; then
  echo "== Debian package =="
  "$root/scripts/package-check.sh"
else
  echo "dpkg-deb missing: Debian package check skipped"
fi

echo "== Sanitizer build (core and stage files) =="
cmake --preset asan >/dev/null
cmake --build --preset asan --parallel "$jobs"
ctest --preset asan --parallel "$jobs"
