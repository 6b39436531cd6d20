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
  # The editor host (tools/plughost) clicks through the X server's XTEST extension.
  libxtst6
  # Reruns the primitive and analysis suites on emulated processors without AVX or SSE4.2.
  qemu-user
  # The fuzz build: clang with libFuzzer and the sanitizer runtimes.
  clang libclang-rt-14-dev
  # A real host for the plug-in test (ardour is large: several hundred MB with its libraries).
  ardour sox
  # BLAS through CBLAS, the yardstick of the dot-product benchmark.
  libopenblas-dev
  # An outside pitch and onset tracker that measures the rendered voices.
  aubio-tools
  fonts-liberation fonts-liberation2 fonts-comfortaa fonts-quicksand fonts-dejavu-core
  # The 32-bit x86 build (cmake/toolchain-x86-32.cmake): the compiler's 32-bit side and the
  # i386 libraries JUCE, the codecs, the tests' FFT reference and the benchmarks link
  # (multiarch; GoogleTest is built from the googletest sources above).
  g++-multilib file
  libasound2-dev:i386 libfreetype-dev:i386 libpng-dev:i386 libjpeg-dev:i386 zlib1g-dev:i386
  libflac-dev:i386 libvorbis-dev:i386 libogg-dev:i386 libfftw3-dev:i386 libbenchmark-dev:i386
  # JUCE opens the X libraries at run time.
  libx11-6:i386 libxext6:i386 libxrandr2:i386 libxinerama1:i386 libxcursor1:i386 libxrender1:i386
  libxcomposite1:i386
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# The :i386 packages need the architecture known to dpkg and its package lists fetched.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi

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

echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
