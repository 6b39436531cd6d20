#!/usr/bin/env bash
# Runs a test executable of the GUI suite on an X server of its own, so windows, focus and
# grabs of tests running in parallel never meet, and no server outlives or is shared by
# processes that come and go. Xvfb picks a free display number itself (-displayfd), so
# parallel starts cannot collide.
set -u
work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2> /dev/null
    wait "$server" 2> /dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
mkfifo "$work/display"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.log" &
server=$!

display=""
if ! read -r -t 60 display < "$work/display" || [ -z "$display" ]; then
  echo "run-with-display: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

DISPLAY=":$display" "$@"
