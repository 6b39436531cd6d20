#!/bin/sh
# Runs a test executable with an X display: the caller's when there is one, otherwise a
# private Xvfb server for the run (the GUI suites use this as their launcher).
if [ -n "$DISPLAY" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
