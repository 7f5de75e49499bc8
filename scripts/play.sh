#!/usr/bin/env bash
# Builds what the game needs to run (the program, its sounds, the sample stages; the help
# file is laid out when the build is configured) in the plain build (build-plain/, no
# tests), and starts it from its folder, where those files sit beside it. A first play on
# a fresh clone so installs and waits for the game alone; scripts/test.sh builds the rest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" plain tovarin tovarin_sounds tovarin_sample_stages
exec "$root/build-plain/game/tovarin" "$@"
