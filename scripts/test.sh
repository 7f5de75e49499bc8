#!/usr/bin/env bash
# Builds everything and runs every test: the full build (game, dialogs, tools,
# benchmarks, fuzzer, tests under Qt's offscreen platform); the game and the tool
# alone, as a distribution configures them, without any test library; then the
# core and stage files again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TOVARIN_BUILD_DIR:-$root/build}"
plain="${TOVARIN_PLAIN_BUILD_DIR:-$root/build-plain}"
asan="${TOVARIN_ASAN_BUILD_DIR:-$root/build-asan}"
jobs=$(nproc)

"$root/scripts/build.sh" -DBUILD_TESTING=ON -DTOVARIN_BUILD_BENCHMARKS=ON -DTOVARIN_BUILD_FUZZERS=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"

echo "== The game and the tool alone (no tests, benchmarks or fuzzer) =="
# A fresh cache, so that whatever was looked for is this configure's doing.
rm -f "$plain/CMakeCache.txt"
cmake -S "$root" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DTOVARIN_BUILD_BENCHMARKS=OFF -DTOVARIN_BUILD_FUZZERS=OFF >/dev/null
# A package found leaves its <Name>_DIR (or GTEST_*) in the cache.
if found=$(grep -E '^(GTest|GTEST|GMock|benchmark|Qt6Test)[A-Za-z_]*:[A-Z]+=' "$plain/CMakeCache.txt" |
           grep -v -- '-NOTFOUND$'); then
  echo "The configure without tests looked for a test or benchmark library:" >&2
  echo "$found" >&2
  exit 1
fi
cmake --build "$plain" --parallel "$jobs"
for program in tovarin tovarin-stage; do
  [[ -x "$plain/game/$program" ]] || { echo "The build without tests made no $program" >&2; exit 1; }
done

# The Debian package, where the machine has the tools to make one.
if command -v dpkg-deb >/dev/null; then
  echo "== Debian package =="
  "$root/scripts/package-check.sh"
else
  echo "dpkg-deb missing: Debian package check skipped"
fi

echo "== Sanitizer build (core and stage files) =="
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVARIN_WITH_QT=OFF -DTOVARIN_SANITIZE=ON >/dev/null
cmake --build "$asan" --parallel "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$asan" --output-on-failure --parallel "$jobs"
