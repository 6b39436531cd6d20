#!/usr/bin/env bash
# The whole test suite on a fresh machine: install packages, configure, build, test; then the
# same for the address+undefined sanitizer build of the suites that need no windows.
# Last, the 32-bit x86 build and its suites. Extra arguments go to every ctest run but the
# fuzz targets' (e.g. -R Fft). Set CANTOREL_SKIP_SANITIZE=1 to skip the sanitizer build
# locally, CANTOREL_SKIP_FUZZ=1 to skip the fuzz build and its runs, CANTOREL_SKIP_X86_32=1 to
# skip the 32-bit build and its suites.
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
# The GUI suite's launcher starts an X server for each of its test processes; nothing else
# needs a display.
(cd build && ctest -LE slow -j "$jobs" --output-on-failure "$@")

if [ "${CANTOREL_SKIP_X86_32:-0}" != 1 ]; then
  # The 32-bit library (no AVX level, the RTAS shell inside) and the suites of the libraries
  # it shares with the 64-bit one, built once; the cross-build checks run the 64-bit build's
  # programs from build/ next to the 32-bit ones.
  cmake -S . -B build-x86-32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86-32.cmake -DCANTOREL_X86_64_BUILD="$root/build" \
    -DCANTOREL_GUI_TESTS=OFF -DCANTOREL_BUILD_BENCH=OFF
  cmake --build build-x86-32 -j "$jobs" --target cantorel_x86_32_stage
  echo "== 32-bit x86 build: the shared libraries' suites, the RTAS shell, the library and the cross-build checks"
  # The primitive and analysis suites run as the emulated processors' selection does (tests
  # x86_32_primitives and x86_32_analysis): where the kernel runs no 32-bit programs, they
  # run under QEMU, and the whole suites would take too long there.
  (cd build-x86-32 && \
     ctest -L '^(test_harmony|test_controllable|test_rtas|test_platform|build|x86_32)$' -LE 'slow|emulated|tools' \
       -j "$jobs" --output-on-failure "$@")
fi
