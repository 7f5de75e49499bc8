#!/usr/bin/env bash
# Installs the Debian packages the project needs, when missing.
#   scripts/deps.sh          everything: the game, its tests, benchmarks, fuzzer and package
#   scripts/deps.sh --play   only what building and playing the game needs (scripts/play.sh)
set -euo pipefail

# Building the game and its stage tool (configured with BUILD_TESTING=OFF), and playing it.
play=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libgl1-mesa-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libxcb1-dev libxcb-shm0-dev libwayland-dev qt6-base-private-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
)
# The tests, benchmarks and fuzzer: their libraries, clang for the fuzzer, and the real
# X, sound and Wayland servers some tests run against.
tests=(
  python3 time
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-apps x11-utils x11-xserver-utils
  pulseaudio pulseaudio-utils weston qt6-wayland
  libx11-dev libxtst-dev libxdamage-dev
  # The editors' engines that highlight stages with the shipped syntax definitions;
  # Neovim is also the real client of the stage language server's test.
  libkf5syntaxhighlighting-tools python3-gi gir1.2-gtksource-4 gir1.2-gtksource-5 vim neovim
)
# Checking the installed files and the Debian package.
packaging=(
  desktop-file-utils appstream shared-mime-info libglib2.0-bin man-db groff-base lintian
)

case "${1:-}" in
  --play) packages=("${play[@]}") ;;
  "") packages=("${play[@]}" "${tests[@]}" "${packaging[@]}") ;;
  *) echo "usage: $0 [--play]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
