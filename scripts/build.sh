#!/usr/bin/env bash
# Installs what is missing, then configures and builds one of the project's builds
# (CMakePresets.json; `cmake --list-presets` names them), by default everything in build/.
#   scripts/build.sh [PRESET] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset="${1:-default}"
shift || true
if [[ "$preset" == plain ]]; then "$root/scripts/deps.sh" --play; else "$root/scripts/deps.sh"; fi
cd "$root"
cmake --preset "$preset" >/dev/null
targets=()
(($#)) && targets=(--target "$@")
cmake --build --preset "$preset" --parallel "$(nproc)" "${targets[@]}"
