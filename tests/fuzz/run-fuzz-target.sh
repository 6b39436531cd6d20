#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on its seed corpus, its kept regression inputs and its
# dictionary; new inputs go to a scratch folder that is thrown away, crashes to the artifact
# folder. Fixed seed, so a run on the same corpus explores the same way.
#   run-fuzz-target.sh <executable> <target name> <seconds> <longest input> <artifact folder>
set -euo pipefail
exe=$1 name=$2 seconds=$3 max_len=$4 artifacts=$5
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"

dirs=("$work" "$here/corpus/$name")
[ -d "$here/regressions/$name" ] && dirs+=("$here/regressions/$name")
options=(-seed=1 -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
         -print_final_stats=1 -artifact_prefix="$artifacts/$name-")
[ -f "$here/dict/$name.dict" ] && options+=(-dict="$here/dict/$name.dict")

# Every kept input on its own first, so that a regression fails by name.
if [ -d "$here/regressions/$name" ]; then
  "$exe" -timeout=10 "$here/regressions/$name"/*
fi
exec "$exe" "${options[@]}" "${dirs[@]}"
