#!/usr/bin/env bash
# Developer tool (CI does not run it): runs the default suite of an existing build again and
# again while every core is loaded, to flush out failures that only show under load or with
# an unlucky test order. Usage: scripts/stress-tests.sh [runs] [build folder]
# Needs stress-ng (Debian). Keeps the output of each failed run in <build>/stress-logs/.
# CANTOREL_STRESS_WORKERS sets the number of CPU hogs (default: one per core);
# CANTOREL_XVFB_SERVER_ARGS replaces the X server's arguments (default: those of test.sh).
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
build=${2:-build}
jobs=$(( $(nproc) * 2 ))
logs=$build/stress-logs
mkdir -p "$logs"

if ! command -v stress-ng > /dev/null; then
  echo "stress-tests: stress-ng is not installed (apt-get install stress-ng)" >&2
  exit 2
fi

stress-ng --cpu "${CANTOREL_STRESS_WORKERS:-$(nproc)}" --io 2 --quiet &
load=$!
trap 'kill $load 2> /dev/null; wait $load 2> /dev/null' EXIT

failed=0
for i in $(seq 1 "$runs"); do
  log=$logs/run-$i.log
  # The same launch as scripts/test.sh, with more tests at once than there are cores and a
  # shuffled order, so no run depends on the order or the parallelism of the one before.
  if (cd "$build" && xvfb-run -a -s "${CANTOREL_XVFB_SERVER_ARGS:--screen 0 1280x1024x24 -noreset}" \
        ctest -LE slow -j "$jobs" --schedule-random --output-on-failure) > "$log" 2>&1; then
    echo "run $i: passed ($(grep -Eo '[0-9]+ tests failed out of [0-9]+|100% tests passed.*' "$log" | head -1))"
    rm -f "$log"
  else
    failed=$((failed + 1))
    echo "run $i: FAILED, output kept in $log"
    sed -n '/The following tests FAILED/,$p' "$log"
  fi
done
echo "stress-tests: $failed of $runs runs failed"
[ "$failed" -eq 0 ]
