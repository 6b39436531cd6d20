#!/usr/bin/env bash
# Runs the 32-bit and the 64-bit build's programs on the same input and compares what they
# compute.
#   compare-builds.sh analysis DUMP32 DUMP64 LEVEL      analysis records, bit for bit
#   compare-builds.sh harmony HARM32 HARM64 ARGS...     chords and voice rows, text for text
#   compare-builds.sh cache DUMP32 DUMP64 LEVEL         side-car cache written by one, read by the other
#   compare-builds.sh state STATE32 STATE64             the plug-in's state block across the builds
# CANTOREL_X86_32_RUN, when set, is the emulator the 32-bit programs run under, and
# CANTOREL_X86_64_RUN the same emulator's 64-bit side on the same processor model: emulated,
# the processor's reciprocal estimates are exact quotients, so the 64-bit side must be
# emulated too for the two builds to meet the same arithmetic.
set -euo pipefail
kind=$1 prog32=$2 prog64=$3
shift 3
a() { ${CANTOREL_X86_32_RUN:-} "$prog32" "$@"; }
b() { ${CANTOREL_X86_64_RUN:-} "$prog64" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

same() {  # same FILE32 FILE64 WHAT
  if cmp -s "$1" "$2"; then
    echo "same: $3 ($(wc -l < "$1") lines)"
  else
    echo "DIFFERENT: $3"
    diff "$1" "$2" | head -20
    exit 1
  fi
}

# close FILE32 FILE64 WHAT: the analysis dumps agree bit for bit or, where the 32-bit C
# library's float and double functions (logarithms, powers: x87 code) round one or two units
# differently, every count, position and key matches and every float field is within a few
# units in the last place.
close() {
  if cmp -s "$1" "$2"; then
    echo "same: $3, bit for bit"
    return 0
  fi
  awk -v max_ulp=16 -v what="$3" '
    function hex(s,   v, k) { v = 0; for (k = 1; k <= length(s); ++k) v = v * 16 + index("0123456789abcdef", substr(s, k, 1)) - 1; return v }
    function ulp(x, y) { x = hex(x); y = hex(y)
      if ((x >= 2147483648) != (y >= 2147483648)) return (x % 2147483648) + (y % 2147483648)
      return x > y ? x - y : y - x }
    FNR == NR { ref[FNR] = $0; nref = FNR; next }
    {
      n = split(ref[FNR], r, " "); m = split($0, t, " ")
      if (n != m || r[1] != t[1]) { print "line " FNR " differs in shape: " ref[FNR] " | " $0; bad = 1; next }
      for (i = 1; i <= n; ++i) {
        if (r[i] == t[i]) continue
        float = (t[1] == "mark" && i >= 3) || (t[1] == "note" && (i == 2 || i == 3)) || (t[1] == "marks" && i == 6)
        if (! float) { print "line " FNR " field " i ": " ref[FNR] " | " $0; bad = 1; continue }
        d = ulp(r[i], t[i]); if (d > worst) worst = d; ++fields
        if (d > max_ulp) { print "line " FNR " field " i " off by " d " ulp: " ref[FNR] " | " $0; bad = 1 }
      }
    }
    END {
      if (FNR != nref) { print "different numbers of lines"; bad = 1 }
      printf "%s: %d float fields differ, by at most %d ulp; counts, positions and keys equal\n", what, fields, worst
      exit bad }' "$1" "$2"
}

case $kind in
  analysis)
    a analysis "$1" > "$work/32.txt"
    b analysis "$1" > "$work/64.txt"
    close "$work/32.txt" "$work/64.txt" "analysis at level $1"
    ;;
  harmony)
    # Four bars in C major: quarters, eighths and a closing half note.
    printf '%s\n' "64 0 0.5" "62 0.5 1" "60 1 1.5" "62 1.5 2" "64 2 2.5" "64 2.5 3" "64 3 4" \
      "62 4 4.5" "62 4.5 5" "62 5 6" "64 6 6.5" "67 6.5 7" "67 7 8" "64 8 8.5" "62 8.5 9" \
      "60 9 9.25" "62 9.25 9.5" "64 9.5 10" "65 10 10.5" "69 10.5 11" "71 11 11.5" "72 11.5 12" \
      "62 12 12.5" "64 12.5 13" "62 13 13.5" "60 13.5 15.5" > "$work/melody.txt"
    a "$@" "$work/melody.txt" > "$work/32.txt"
    b "$@" "$work/melody.txt" > "$work/64.txt"
    same "$work/32.txt" "$work/64.txt" "harmony $*"
    ;;
  cache)
    level=$1
    # One build analyses and writes the cache; the other must take its results from that
    # cache and leave its bytes as they were; then the other way round. Both write the same.
    a wav "$work/phrase.wav"
    for pass in 1 2; do
      if [ $pass = 1 ]; then writer=a reader=b; else writer=b reader=a; fi
      rm -f "$work/phrase.wav.tva"
      $writer cache "$work/phrase.wav" "$level" > "$work/written.txt"
      grep -q "^from analysis" "$work/written.txt" || { echo "pass $pass: the writer did not analyse"; exit 1; }
      cp "$work/phrase.wav.tva" "$work/cache$pass.tva"
      $reader cache "$work/phrase.wav" "$level" > "$work/read.txt"
      grep -q "^from cache" "$work/read.txt" || { echo "pass $pass: the reader did not take the other build's cache"; exit 1; }
      same "$work/phrase.wav.tva" "$work/cache$pass.tva" "pass $pass: cache bytes after the other build read them"
      tail -n +2 "$work/written.txt" > "$work/w$pass.txt"
      tail -n +2 "$work/read.txt" > "$work/r.txt"
      same "$work/w$pass.txt" "$work/r.txt" "pass $pass: results read from the other build's cache"
    done
    close "$work/w1.txt" "$work/w2.txt" "what each build writes into the cache"
    ;;
  state)
    # A project saved by one build, restored and saved by the other, and back: the same bytes.
    a write "$work/a.state"
    b rewrite "$work/a.state" "$work/b.state"
    same "$work/a.state" "$work/b.state" "state block of the 32-bit build saved again by the 64-bit build"
    b write "$work/c.state"
    a rewrite "$work/c.state" "$work/d.state"
    same "$work/c.state" "$work/d.state" "state block of the 64-bit build saved again by the 32-bit build"
    ;;
  *)
    echo "unknown comparison $kind"; exit 2 ;;
esac
