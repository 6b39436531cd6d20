#!/usr/bin/env bash
# The whole test suite on a fresh machine: install packages, configure, build, test; then the
# same for the address+undefined sanitizer build of the suites that need no windows.
# Extra arguments go to both ctest runs (e.g. -R Fft). Set CANTOREL_SKIP_SANITIZE=1 to skip
# the sanitizer build locally, CANTOREL_SKIP_FUZZ=1 to skip the fuzz build and its runs.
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
  # The processor and the plug-in library are built here too, so that the state a host hands
  # the plug-in is restored under the sanitizers (the engine suite); the real host stays in
  # the main build.
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DCANTOREL_SANITIZE=ON \
    -DCANTOREL_GUI_TESTS=OFF -DCANTOREL_BUILD_BENCH=OFF -DCANTOREL_BUILD_PLUGIN=ON
  cmake --build build-asan -j "$jobs"
  echo "== sanitizer build (address + undefined), suites without windows and without the real host"
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest -LE 'slow|gui|build|host' -j "$jobs" --output-on-failure "$@")
fi

if [ "${CANTOREL_SKIP_FUZZ:-0}" != 1 ]; then
  # Every reader of outside input under libFuzzer for a bounded time (clang; its own build of
  # the libraries with coverage feedback and the sanitizers). A crash, leak, hang or broken
  # round trip fails the run and leaves the input in build-fuzz/fuzz-artifacts/.
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DCANTOREL_FUZZ=ON \
    -DCANTOREL_BUILD_TESTS=OFF -DCANTOREL_BUILD_BENCH=OFF -DCANTOREL_BUILD_PLUGIN=OFF
  cmake --build build-fuzz -j "$jobs" --target cantorel_fuzz_all
  echo "== fuzz targets"
  (cd build-fuzz && ctest -L fuzz -j "$jobs" --output-on-failure)
fi

echo "== main build, whole suite"
cd build
# The GUI suite's launcher starts an X server for each of its test processes; nothing else
# needs a display.
ctest -LE slow -j "$jobs" --output-on-failure "$@"
