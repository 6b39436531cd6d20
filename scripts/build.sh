#!/usr/bin/env bash
# Builds the product. Once the plug-in target exists it is installed where Linux hosts look
# for plug-ins of its format (~/.vst).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
if [ -f build/plugin/cantorel2.so ]; then
  mkdir -p "$HOME/.vst"
  cp build/plugin/cantorel2.so "$HOME/.vst/"
  echo "installed: $HOME/.vst/cantorel2.so"
else
  echo "built the libraries in build/ (the plug-in target is not part of this tree yet)"
fi
