#!/usr/bin/env bash
# The whole test suite on a fresh machine: install packages, configure, build, test; then the
# same for the address+undefined sanitizer build of the suites that need no windows.
# Extra arguments go to both ctest runs (e.g. -R Fft). Set CANTOREL_SKIP_SANITIZE=1 to skip
# the sanitizer build locally.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh

jobs=$(nproc)
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"

if [ "${CANTOREL_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DCANTOREL_SANITIZE=ON \
    -DCANTOREL_GUI_TESTS=OFF -DCANTOREL_BUILD_BENCH=OFF -DCANTOREL_BUILD_PLUGIN=OFF
  cmake --build build-asan -j "$jobs"
  echo "== sanitizer build (address + undefined), suites without windows"
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest -LE 'slow|gui|build|host' -j "$jobs" --output-on-failure "$@")
fi

echo "== main build, whole suite"
cd build
# -noreset: an X server resets when its last client leaves and drops connections that arrive
# meanwhile; with test processes coming and going that happens many times a run.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest -LE slow -j "$jobs" --output-on-failure "$@"
