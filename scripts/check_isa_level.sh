#!/usr/bin/env bash
# Disassembles object files and fails when one holds an instruction beyond its processor level.
#   check_isa_level.sh LEVEL OBJECT...
# LEVEL: avx   - AVX allowed; no AVX2, FMA or F16C
#        sse4  - up to SSE4.1; no VEX encoding, nothing that only SSE4.2 adds (nor POPCNT)
#        sse2  - up to SSE3; no VEX, no SSSE3, no SSE4.x
set -euo pipefail
level=$1; shift
[ $# -gt 0 ] || { echo "check_isa_level: no objects for level $level"; exit 0; }

# SSSE3 and SSE4.1/4.2 mnemonics (AT&T syntax as objdump prints them).
beyond_sse3='^(pshufb|palignr|phaddw|phaddd|phaddsw|phsubw|phsubd|phsubsw|pabsb|pabsw|pabsd|psignb|psignw|psignd|pmulhrsw|pmaddubsw|blendps|blendpd|blendvps|blendvpd|pblendw|pblendvb|dpps|dppd|insertps|extractps|pextrb|pextrd|pextrq|pinsrb|pinsrd|pinsrq|pminsb|pminsd|pminuw|pminud|pmaxsb|pmaxsd|pmaxuw|pmaxud|pmovsx[a-z]+|pmovzx[a-z]+|pmuldq|pmulld|ptest|roundps|roundpd|roundss|roundsd|packusdw|pcmpeqq|movntdqa|mpsadbw|phminposuw|pcmpgtq|pcmpestri|pcmpestrm|pcmpistri|pcmpistrm|crc32[a-z]*)$'
# What SSE4.2 adds to SSE4.1, and POPCNT, which arrived with it.
beyond_sse41='^(pcmpgtq|pcmpestri|pcmpestrm|pcmpistri|pcmpistrm|crc32[a-z]*|popcnt[a-z]*)$'
# AVX2, FMA and F16C mnemonics.
beyond_avx='^(vfn?m(add|sub)[0-9a-z]*|vfmaddsub[0-9a-z]*|vfmsubadd[0-9a-z]*|vpbroadcast[bwdq]|vbroadcasti128|vperm2i128|vpermd|vpermps|vpermq|vpermpd|vinserti128|vextracti128|v(p)?gather[a-z]+|vpsllv[dq]|vpsrlv[dq]|vpsrav[d]|vpblendd|vpmaskmov[dq]|vcvtph2ps|vcvtps2ph)$'
# Integer vp* forms on ymm registers are AVX2, except the few AVX itself has.
avx1_ymm_vp='^(vptest|vpermilps|vpermilpd|vperm2f128)$'

status=0
for obj in "$@"; do
  bad=$(objdump -d --no-show-raw-insn "$obj" | awk -v level="$level" \
      -v b3="$beyond_sse3" -v b41="$beyond_sse41" -v bavx="$beyond_avx" -v ymmok="$avx1_ymm_vp" '
    /^[[:space:]]+[0-9a-f]+:/ {
      line=$0; sub(/^[[:space:]]+[0-9a-f]+:[[:space:]]*/, "", line)
      n=split(line, parts, /[[:space:]]+/); m=parts[1]
      if (m ~ /^(rex|data16|lock|rep|repz|repnz|notrack|bnd|cs|ds)/ && n > 1) m=parts[2]
      bad=""
      if (level == "sse2" || level == "sse4") {
        if (m ~ /^v/ && m !~ /^verr|^verw/) bad="VEX-encoded"
      }
      if (level == "sse2" && m ~ b3) bad="beyond SSE3"
      if (level == "sse4" && m ~ b41) bad="beyond SSE4.1"
      if (level == "avx") {
        if (m ~ bavx) bad="beyond AVX"
        else if (m ~ /^vp/ && line ~ /%ymm/ && m !~ ymmok) bad="AVX2 integer on ymm"
      }
      if (bad != "") { print "  " bad ": " line; count++ }
      if (count >= 20) exit
    }')
  if [ -n "$bad" ]; then
    echo "check_isa_level: $obj holds instructions beyond level $level:"
    echo "$bad"
    status=1
  fi
done
[ $status -eq 0 ] && echo "check_isa_level: $# object(s) within level $level"
exit $status
