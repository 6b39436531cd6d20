// Byte table look-up: plain integer code, no vector instructions, so every level can run it.
// Bare kernel: no argument checks, len >= 1. dst may be src (each step reads its source bytes
// before it writes).
#pragma once

#include <cstdint>

// dst[i] = table[src[i]] for i = 0 ... len - 1; table holds 256 entries.
void vecLookupUint8 (const std::uint8_t* src, std::uint8_t* dst, std::int32_t len, const std::uint8_t* table);
// The SSE2/SSE3 level's name of the same kernel.
void vecLookupUInt8Kernel_sse2 (const std::uint8_t* src, std::uint8_t* dst, std::int32_t len, const std::uint8_t* table);
