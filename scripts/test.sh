#!/usr/bin/env bash
# Builds everything and runs every test: the full build (game, dialogs, tools,
# tests under Qt's offscreen platform), then the core and stage files again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TOVARIN_BUILD_DIR:-$root/build}"
asan="${TOVARIN_ASAN_BUILD_DIR:-$root/build-asan}"
jobs=$(nproc)

"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"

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
