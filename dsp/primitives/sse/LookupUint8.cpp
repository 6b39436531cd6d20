#include "dsp/primitives/sse/LookupUint8.h"

namespace
{
// Single bytes until dst is 4-byte aligned, then four independent look-ups per step (the
// processor overlaps the table reads), then two and one.
void lookupBody (const std::uint8_t* src, std::uint8_t* dst, std::int32_t len, const std::uint8_t* table)
{
    std::int32_t i = 0;
    while (i < len && (reinterpret_cast<std::uintptr_t> (dst + i) & 3) != 0)
    {
        dst[i] = table[src[i]];
        ++i;
    }
    for (; len - i >= 4; i += 4)
    {
        const std::uint8_t a = src[i], b = src[i + 1], c = src[i + 2], d = src[i + 3];
        dst[i] = table[a];
        dst[i + 1] = table[b];
        dst[i + 2] = table[c];
        dst[i + 3] = table[d];
    }
    if (len - i >= 2)
    {
        const std::uint8_t a = src[i], b = src[i + 1];
        dst[i] = table[a];
        dst[i + 1] = table[b];
        i += 2;
    }
    if (i < len)
        dst[i] = table[src[i]];
}
} // namespace

void vecLookupUint8 (const std::uint8_t* src, std::uint8_t* dst, std::int32_t len, const std::uint8_t* table)
{
    lookupBody (src, dst, len, table);
}

void vecLookupUInt8Kernel_sse2 (const std::uint8_t* src, std::uint8_t* dst, std::int32_t len, const std::uint8_t* table)
{
    lookupBody (src, dst, len, table);
}
