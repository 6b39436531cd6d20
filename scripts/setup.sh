#!/usr/bin/env bash
# Installs every Debian package that building and testing need. Idempotent; run as root
# (or with sudo available) on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkgconf ccache binutils git
  juce-modules-source fst-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev
  libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libgl-dev
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  xvfb xauth
  # Reruns the primitive and analysis suites on emulated processors without AVX or SSE4.2.
  qemu-user
  # A real host for the plug-in test (ardour is large: several hundred MB with its libraries).
  ardour sox
  # BLAS through CBLAS, the yardstick of the dot-product benchmark.
  libopenblas-dev
  # An outside pitch and onset tracker that measures the rendered voices.
  aubio-tools
  fonts-liberation fonts-liberation2 fonts-comfortaa fonts-quicksand fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
