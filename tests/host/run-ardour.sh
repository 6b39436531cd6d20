#!/usr/bin/env bash
# Loads the built plug-in into Ardour 7 with no display and no sound card: the scanner must
# report its identity, channels and editor, and a Lua session must insert it, list its parameters,
# set one, save, reload and read the same value back. With a state maker and its Lua script, a
# session then holds the maker's state block (a harmonized melody, track 1 soloed): loaded and
# saved again without playing it must hold the same bytes, and its export must follow the
# melody's notes within 15 cents.
#   run-ardour.sh PLUGIN.so LUA_SCRIPT [STATE_MAKER STATE_LUA_SCRIPT]
# Exits 77 (skipped) only when Ardour is not installed.
set -euo pipefail
plugin=$1
script=$2
state_maker=${3:-}
state_script=${4:-}

lua_tool=$(command -v ardour7-lua || true)
scanner=/usr/lib/ardour7/ardour-vst-scanner
if [ -z "$lua_tool" ] || [ ! -x "$scanner" ]; then
  echo "ardour7-lua or its scanner is not installed: skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/plugins" "$work/config/ardour7" "$work/cache"
cp "$plugin" "$work/plugins/cantorel2.so"
# Ardour trusts its scan cache only for a plug-in older than the cache, to the second.
touch -d '1 minute ago' "$work/plugins/cantorel2.so"
cat > "$work/config/ardour7/config" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="use-lxvst" value="1"/>
    <Option name="plugin-path-lxvst" value="$work/plugins"/>
  </Config>
</Ardour>
XML
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache

fail() { echo "FAIL: $*"; exit 1; }

echo "== scanner"
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$work/plugins/cantorel2.so"
info=$(cat "$work"/cache/ardour7/vst/*.v2i)
echo "$info"
attr() { echo "$info" | grep -o " $1=\"[^\"]*\"" | sed -n 1p | sed 's/.*="\(.*\)"/\1/'; }
# 'Crl2' as a 32-bit number.
[ "$(attr id)" = "$((0x43726c32))" ] || fail "unique id $(attr id)"
[ "$(attr name)" = "cantorel2" ] || fail "name $(attr name)"
[ "$(attr n_inputs)" = 0 ] || fail "inputs $(attr n_inputs)"
[ "$(attr n_outputs)" = 10 ] || fail "outputs $(attr n_outputs)"
[ "$(attr n_midi_inputs)" -ge 1 ] || fail "MIDI inputs $(attr n_midi_inputs)"
[ "$(attr has_editor)" = 1 ] || fail "editor $(attr has_editor)"

echo "== session"
param=${CANTOREL_HOST_PARAM:-7}
value=${CANTOREL_HOST_VALUE:-0.75}
{
  echo "dir = \"$work/session\"; name = \"harmony\"; param = $param; value = $value"
  cat "$script"
} > "$work/run.lua"
set +e
out=$("$lua_tool" "$work/run.lua" 2>&1)
rc=$?
set -e
echo "$out"
[ $rc -eq 0 ] || fail "ardour7-lua exited with $rc"

result() { echo "$out" | sed -n "s/^RESULT $1 //p"; }
[ "$(result count)" = 24 ] || fail "parameter count $(result count)"
for expected in "0 Voice 1-Gain" "7 Voice 2-Pan" "23 Voice 4-Shape"; do
  grep -qx "RESULT name $expected" <<< "$out" || fail "no parameter '$expected'"
done
set_value=$(result set)
reloaded=$(result reloaded)
awk -v a="$set_value" -v b="$value" 'BEGIN { exit !(a - b < 1e-4 && b - a < 1e-4) }' || fail "set $value, read $set_value"
[ "$reloaded" = "$set_value" ] || fail "saved $set_value, reloaded $reloaded"
grep -qx "RESULT done" <<< "$out" || fail "session did not finish"

if [ -n "$state_maker" ]; then
  echo "== a state block inside a session"
  "$state_maker" "$work/state" || fail "state maker"
  # Ardour 7's scripted export corrupts its own heap now and then (glibc aborts in its export
  # channels' teardown, or the engine thread faults in the export graph). It does so as often
  # with a session that holds no plug-in at all, so an export killed by a signal is run again,
  # a few times at most; every other stage, and any other failure, counts at once.
  stage() {
    { echo "dir = \"$work/state-session\"; name = \"state\"; stage = \"$1\"; out = \"$work/export\"; seconds = 5.5"
      cat "$state_script"; } > "$work/state.lua"
    local attempt
    for attempt in 1 2 3 4 5; do
      rm -rf "$work/export" && mkdir -p "$work/export"
      set +e
      out=$("$lua_tool" "$work/state.lua" 2>&1)
      rc=$?
      set -e
      [ "$1" = export ] && [ $rc -ge 128 ] && [ $attempt -lt 5 ] || break
      echo "$out" | tail -n 3
      echo "stage $1: ardour7-lua died with $rc (Ardour's export fault), attempt $attempt; again"
    done
    echo "$out" | grep "^RESULT" || true
    [ $rc -eq 0 ] || { echo "$out"; fail "stage $1: ardour7-lua exited with $rc"; }
    grep -qx "RESULT done $1" <<< "$out" || { echo "$out"; fail "stage $1 did not finish"; }
  }
  session_file=$work/state-session/state.ardour
  chunk_of() { sed -n 's/.*<chunk program="[0-9]*">\([^<]*\)<\/chunk>.*/\1/p' "$session_file"; }

  stage create
  [ "$(chunk_of | wc -l)" = 1 ] || fail "no single plug-in chunk in the session"
  encoded=$(base64 -w0 "$work/state/state.bin")
  awk -v chunk="$encoded" '{ if (sub(/<chunk program="[0-9]*">[^<]*<\/chunk>/, "<chunk program=\"0\">" chunk "</chunk>")) {} print }' \
    "$session_file" > "$session_file.new"
  mv "$session_file.new" "$session_file"

  stage resave
  chunk_of | base64 -d > "$work/resaved.bin"
  cmp "$work/state/state.bin" "$work/resaved.bin" || fail "the state block changed on load and save"

  stage export
  exported=$(ls "$work"/export/*.wav | sed -n 1p)
  [ -n "$exported" ] || fail "nothing exported"
  sox "$exported" -n stat 2>&1 | grep -E "Length|Maximum amplitude"
  aubiopitch -i "$exported" -u midi -s -50 > "$work/pitches.txt" || fail "aubiopitch"
  while read -r start end pitch; do
    median=$(awk -v s="$start" -v e="$end" '$1 >= s + 0.1 && $1 <= e - 0.08 && $2 > 0 { print $2 }' "$work/pitches.txt" \
             | sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print -1000; else print v[int((NR + 1) / 2)] }')
    echo "note $start-$end: expected $pitch, exported $median"
    awk -v a="$median" -v b="$pitch" 'BEGIN { exit !(a - b <= 0.15 && b - a <= 0.15) }' || fail "note at $start: $median, not $pitch"
  done < "$work/state/notes.txt"
fi
echo "host test passed"
