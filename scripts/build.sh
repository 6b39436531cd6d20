#!/usr/bin/env bash
# Builds the product and installs the plug-in library where Linux hosts look for plug-ins of
# its format (~/.vst).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target cantorel2
if [ -f build/plugin/cantorel2.so ]; then
  mkdir -p "$HOME/.vst"
  # Copy then rename, so a host scanning the folder never sees half a library.
  cp build/plugin/cantorel2.so "$HOME/.vst/.cantorel2.so.tmp"
  mv -f "$HOME/.vst/.cantorel2.so.tmp" "$HOME/.vst/cantorel2.so"
  echo "installed: $HOME/.vst/cantorel2.so"
else
  echo "build/plugin/cantorel2.so was not built" >&2
  exit 1
fi
