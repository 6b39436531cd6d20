#!/usr/bin/env bash
# Loads the built plug-in into Ardour 7 with no display and no sound card: the scanner must
# report its identity and channels, and a Lua session must insert it, list its parameters,
# set one, save, reload and read the same value back.
#   run-ardour.sh PLUGIN.so LUA_SCRIPT
# Exits 77 (skipped) only when Ardour is not installed.
set -euo pipefail
plugin=$1
script=$2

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
attr() { echo "$info" | grep -o " $1=\"[^\"]*\"" | head -1 | sed 's/.*="\(.*\)"/\1/'; }
# 'Crl2' as a 32-bit number.
[ "$(attr id)" = "$((0x43726c32))" ] || fail "unique id $(attr id)"
[ "$(attr name)" = "cantorel2" ] || fail "name $(attr name)"
[ "$(attr n_inputs)" = 0 ] || fail "inputs $(attr n_inputs)"
[ "$(attr n_outputs)" = 10 ] || fail "outputs $(attr n_outputs)"
[ "$(attr n_midi_inputs)" -ge 1 ] || fail "MIDI inputs $(attr n_midi_inputs)"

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
  echo "$out" | grep -qx "RESULT name $expected" || fail "no parameter '$expected'"
done
set_value=$(result set)
reloaded=$(result reloaded)
awk -v a="$set_value" -v b="$value" 'BEGIN { exit !(a - b < 1e-4 && b - a < 1e-4) }' || fail "set $value, read $set_value"
[ "$reloaded" = "$set_value" ] || fail "saved $set_value, reloaded $reloaded"
echo "$out" | grep -qx "RESULT done" || fail "session did not finish"
echo "host test passed"
