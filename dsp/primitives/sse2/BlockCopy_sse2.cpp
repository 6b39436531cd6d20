// Block copy of the sse2 level: 16-byte accesses through the cache, non-temporal stores for
// blocks of at least 512 KiB that are also at least half this core's share of the cache. The
// misaligned-source loop is the only SSE3 code of the level's FFT.
#include "dsp/primitives/CpuFeatures.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/detail/BlockCopyTesting.h"
#include "dsp/primitives/sse4/ArithmeticKernels_sse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace cantorel_copy_sse2
{
namespace
{
#include "dsp/primitives/detail/BlockCopyAccessSse.inl"

constexpr std::size_t kProbeFrom = 0x80000;
constexpr std::size_t kStreamBlock = 0x40000;
constexpr std::size_t kTouchStride = 128;

// Below 64 bytes. Under 8: byte by byte from the end. Else the last 8 bytes, the 8-byte words
// below the destination's last 8-byte boundary going down, then the first 8 bytes (the
// first and last words may overlap the others).
void copySmall (const Byte* s, Byte* d, std::size_t len)
{
    if (len < 8)
    {
        for (std::size_t i = len; i > 0; --i)
            d[i - 1] = s[i - 1];
        return;
    }
    std::memcpy (d + len - 8, s + len - 8, 8);
    const std::size_t boundary = static_cast<std::size_t> ((reinterpret_cast<std::uintptr_t> (d) + len) & ~std::uintptr_t { 7 })
                               - reinterpret_cast<std::uintptr_t> (d);
    for (std::size_t at = boundary; at > 8; at -= 8)
        std::memcpy (d + at - 8, s + at - 8, 8);
    std::memcpy (d, s, 8);
}

// The descriptor vendor's leaf-2 cache divided by the cores sharing it (leaf 4, when the
// processor has it), or -1; probed on every call.
std::int64_t cacheSize()
{
    if (cpuCheckVendor() == 0)
        return -1;
    std::uint32_t regs[4] = {};
    cpuidQuery (regs, 0, 0);
    std::int64_t sharing = 1;
    if (regs[0] >= 4)
    {
        cpuidQuery (regs, 4, 0);
        sharing = ((regs[0] >> 26) & 63) + 1;
    }
    const std::int64_t size = cpuCacheSizeFromLeaf2 (kPrimCacheDescriptorTable);
    return size < 0 ? -1 : size / sharing;
}

void copyAligned (const Byte* s, Byte* d, std::size_t len)
{
    std::size_t at = 0;
    for (; len - at >= 64; at += 64)
        copy64<load> (s + at, d + at);
    for (; len - at >= 16; at += 16)
        store (d + at, load (s + at));
    copySmall (s + at, d + at, len - at);
}

void copyUnalignedSource (const Byte* s, Byte* d, std::size_t len)
{
    std::size_t at = 0;
    for (; len - at >= 64; at += 64)
    {
        const __m128i a = _mm_lddqu_si128 (reinterpret_cast<const __m128i*> (s + at));
        const __m128i b = _mm_lddqu_si128 (reinterpret_cast<const __m128i*> (s + at + 16));
        const __m128i c = _mm_lddqu_si128 (reinterpret_cast<const __m128i*> (s + at + 32));
        const __m128i e = _mm_lddqu_si128 (reinterpret_cast<const __m128i*> (s + at + 48));
        store (d + at, a);
        store (d + at + 16, b);
        store (d + at + 32, c);
        store (d + at + 48, e);
    }
    copySmall (s + at, d + at, len - at);
}
} // namespace
} // namespace cantorel_copy_sse2

#define CANTOREL_COPY_NAMESPACE cantorel_copy_sse2
#define CANTOREL_COPY_NAME(name) name##_sse2
#include "dsp/primitives/detail/BlockCopySse.inl"
