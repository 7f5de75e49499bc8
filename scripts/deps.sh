#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  qt6-base-dev qt6-multimedia-dev libgl1-mesa-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  fonts-ipafont-gothic fonts-ipafont-mincho
  libxcb1-dev libxcb-shm0-dev
  xvfb xauth xdotool x11-apps x11-xserver-utils
  pulseaudio pulseaudio-utils weston qt6-wayland
  libx11-dev libxtst-dev libxdamage-dev
  desktop-file-utils appstream shared-mime-info libglib2.0-bin man-db groff-base lintian
)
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
