#!/usr/bin/env bash
# The host scenarios (tests/host/HostScenariosTest.cpp: the library in a host of our own, with
# the host's audio, automation and state threads) under ThreadSanitizer. Configures build-tsan
# (every object instrumented, JUCE's included; no GUI suites, no benchmarks), builds the plug-in
# library, the scenario host and the state maker, runs the scenarios and counts the reports.
# Fails when a scenario fails or when a report has a frame of the product's own code; reports
# whose frames are all JUCE's, the C library's or the test host's are counted and shown, and do
# not fail it. Nothing is suppressed.
#   bash scripts/tsan-host-scenarios.sh [GTEST_FILTER]
# The reports stay in build-tsan/tsan-reports/. Too slow for CI (a cold build of every JUCE
# module with the sanitizer); run it when threads change.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=true
jobs=${CANTOREL_JOBS:-$(nproc)}
filter=${1:-*}

started=$(date +%s)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release -DCANTOREL_TSAN=ON \
  -DCANTOREL_GUI_TESTS=OFF -DCANTOREL_BUILD_BENCH=OFF -DCANTOREL_BUILD_PLUGIN=ON
cmake --build build-tsan -j "$jobs" --target cantorel2 plugin_in_host host_scenario_states
built=$(date +%s)

reports=$root/build-tsan/tsan-reports
rm -rf "$reports"
mkdir -p "$reports"
status=0
# Every report of the run, each process's to its own file (the state maker's too); the exit
# status is the scenarios' own. No display, as under ctest: JUCE would take ":0" when DISPLAY is
# unset, and that may be another test's private server.
DISPLAY=none \
TSAN_OPTIONS="halt_on_error=0 exitcode=0 second_deadlock_stack=1 log_path=$reports/report ${TSAN_OPTIONS:-}" \
CANTOREL_PLUGIN=$root/build-tsan/plugin/cantorel2.so \
CANTOREL_STATE_MAKER=$root/build-tsan/tests/host/host_scenario_states \
  build-tsan/tests/host/plugin_in_host --gtest_filter="$filter" || status=$?
ran=$(date +%s)

# A report is ours when one of its frames lies in the product's sources (the folders of the
# layout; the paths may be relative to whichever build first compiled the object).
total=0
ours=0
shopt -s nullglob
for file in "$reports"/report*; do
  counts=$(awk '
    /^WARNING: ThreadSanitizer:/ { if (open) { n++; if (mine) m++ } open = 1; mine = 0; next }
    open && /^ *#[0-9]+ / && !/ \/usr\// && !/\/tests\// &&
      /\/(engine|controllablelib|plugin|editor|views|dsp|resources|platform|hosts)\// { mine = 1 }
    open && /^SUMMARY: ThreadSanitizer:/ { print (mine ? "ours:   " : "other:  ") substr($0, 27) > "/dev/stderr" }
    END { if (open) { n++; if (mine) m++ } print n + 0, m + 0 }' "$file")
  total=$((total + ${counts% *}))
  ours=$((ours + ${counts#* }))
done

echo "== ThreadSanitizer, host scenarios ($filter)"
echo "reports: $total in all, $ours with a frame of the product's own code (in $reports)"
echo "build $((built - started)) s, run $((ran - built)) s"
if [ "$status" != 0 ]; then
  echo "the scenarios failed (exit $status)"
  exit "$status"
fi
if [ "$ours" != 0 ]; then
  exit 1
fi
