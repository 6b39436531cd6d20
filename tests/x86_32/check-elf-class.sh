#!/usr/bin/env bash
# Fails unless every file given is a 32-bit x86 ELF object (library or executable).
set -euo pipefail
status=0
for f in "$@"; do
  what=$(file -L -b "$f")
  if [[ "$what" == "ELF 32-bit LSB"*"Intel 80386"* ]]; then
    echo "ok: $(basename "$f"): $what"
  else
    echo "NOT 32-bit x86: $f: $what"
    status=1
  fi
done
exit $status
