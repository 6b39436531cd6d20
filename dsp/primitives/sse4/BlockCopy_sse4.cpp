// Block copy of the sse4 level: 16-byte accesses through the cache, non-temporal stores for
// blocks of at least 1 MiB that are also at least half the processor's largest cache.
#include "dsp/primitives/CpuFeatures.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/detail/BlockCopyTesting.h"
#include "dsp/primitives/sse4/ArithmeticKernels_sse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace cantorel_copy_sse4
{
namespace
{
#include "dsp/primitives/detail/BlockCopyAccessSse.inl"

constexpr std::size_t kProbeFrom = 0x100000;
constexpr std::size_t kStreamBlock = 0x40000;
constexpr std::size_t kTouchStride = 64;

// Below 64 bytes: 32, 16, 8 and 4 from the front by the bits of len, then the last one to
// three bytes from the end.
void copySmall (const Byte* s, Byte* d, std::size_t len)
{
    std::size_t at = 0;
    if (len & 32)
    {
        storeu (d, loadu (s));
        storeu (d + 16, loadu (s + 16));
        at = 32;
    }
    if (len & 16)
    {
        storeu (d + at, loadu (s + at));
        at += 16;
    }
    if (len & 8)
    {
        std::memcpy (d + at, s + at, 8);
        at += 8;
    }
    if (len & 4)
    {
        std::memcpy (d + at, s + at, 4);
        at += 4;
    }
    for (std::size_t i = len; i > at; --i)
        d[i - 1] = s[i - 1];
}

// The largest cache of the descriptor vendor's leaf 2, or -1; probed on every call.
std::int64_t cacheSize()
{
    if (cpuCheckVendor() == 0)
        return -1;
    return cpuCacheSizeFromLeaf2 (kPrimCacheDescriptorTable);
}

// Both aligned: forwards or backwards by the distance of the addresses within a 4 KiB page,
// so that loads do not alias the stores just made.
void copyAligned (const Byte* s, Byte* d, std::size_t len)
{
    const auto dist = static_cast<std::int64_t> (reinterpret_cast<std::uintptr_t> (s) & 4095)
                    - static_cast<std::int64_t> (reinterpret_cast<std::uintptr_t> (d) & 4095);
    const std::size_t body = len & ~std::size_t { 63 };
    if ((dist > 0 && dist <= 160) || dist < -3936)
    {
        for (std::size_t i = 0; i < body; i += 64)
            copy64<load> (s + i, d + i);
        copySmall (s + body, d + body, len - body);
        return;
    }
    copySmall (s + body, d + body, len - body);
    for (std::size_t i = body; i > 0; i -= 64)
        copy64<load> (s + i - 64, d + i - 64);
}

// Source 4, 8 or 12 bytes past a 16-byte boundary, destination aligned: each destination block
// joins two aligned source blocks. The aligned reads stop where they would pass the source's
// last byte; the rest goes by unaligned loads.
template <int Shift>
std::size_t copyShifted (const Byte* s, Byte* d, std::size_t len)
{
    storeu (d, loadu (s));
    const Byte* base = s - Shift;
    std::size_t at = 16;
    // The step at `at` reads the aligned blocks from base + at up to base + at + 80.
    while (len - at >= 64 && at + 80 <= len + Shift)
    {
        const __m128i b0 = load (base + at), b1 = load (base + at + 16), b2 = load (base + at + 32);
        const __m128i b3 = load (base + at + 48), b4 = load (base + at + 64);
        store (d + at, _mm_alignr_epi8 (b1, b0, Shift));
        store (d + at + 16, _mm_alignr_epi8 (b2, b1, Shift));
        store (d + at + 32, _mm_alignr_epi8 (b3, b2, Shift));
        store (d + at + 48, _mm_alignr_epi8 (b4, b3, Shift));
        at += 64;
    }
    return at;
}

void copyUnalignedSource (const Byte* s, Byte* d, std::size_t len)
{
    std::size_t at = 0;
    switch (reinterpret_cast<std::uintptr_t> (s) & 15)
    {
        case 4: at = copyShifted<4> (s, d, len); break;
        case 8: at = copyShifted<8> (s, d, len); break;
        case 12: at = copyShifted<12> (s, d, len); break;
        default: break;
    }
    for (; len - at >= 64; at += 64)
        copy64<loadu> (s + at, d + at);
    copySmall (s + at, d + at, len - at);
}
} // namespace
} // namespace cantorel_copy_sse4

#define CANTOREL_COPY_NAMESPACE cantorel_copy_sse4
#define CANTOREL_COPY_NAME(name) name##_sse4
#include "dsp/primitives/detail/BlockCopySse.inl"
