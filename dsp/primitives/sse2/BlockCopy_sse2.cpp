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
using Byte = unsigned char;

constexpr std::size_t kProbeFrom = 0x80000;
constexpr std::size_t kStreamBlock = 0x40000;

inline __m128i loadu (const Byte* p) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); }
inline __m128i load (const Byte* p) { return _mm_load_si128 (reinterpret_cast<const __m128i*> (p)); }
inline void store (Byte* p, __m128i v) { _mm_store_si128 (reinterpret_cast<__m128i*> (p), v); }
inline void storeu (Byte* p, __m128i v) { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v); }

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

bool isAligned (const void* p)
{
    return (reinterpret_cast<std::uintptr_t> (p) & 15) == 0;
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

inline void touch (const Byte* p)
{
    static_cast<void> (*static_cast<const volatile Byte*> (p));
}

// Destination aligned. Each 256 KiB block is read into the cache one byte per 128 first.
void stream (const Byte* s, Byte* d, std::size_t len)
{
    while (len >= kStreamBlock)
    {
        for (std::size_t i = 0; i < kStreamBlock; i += 128)
            touch (s + i);
        for (std::size_t i = 0; i < kStreamBlock; i += 16)
            _mm_stream_si128 (reinterpret_cast<__m128i*> (d + i), loadu (s + i));
        s += kStreamBlock;
        d += kStreamBlock;
        len -= kStreamBlock;
    }
    const std::size_t pieces = len & ~std::size_t { 15 };
    for (std::size_t i = pieces; i >= 128; i -= 128)
        touch (s + i - 128);
    for (std::size_t i = 0; i < pieces; i += 16)
        _mm_stream_si128 (reinterpret_cast<__m128i*> (d + i), loadu (s + i));
    _mm_sfence();
    copySmall (s + pieces, d + pieces, len - pieces);
}

void copyAligned (const Byte* s, Byte* d, std::size_t len)
{
    std::size_t at = 0;
    for (; len - at >= 64; at += 64)
    {
        const __m128i a = load (s + at), b = load (s + at + 16), c = load (s + at + 32), e = load (s + at + 48);
        store (d + at, a);
        store (d + at + 16, b);
        store (d + at + 32, c);
        store (d + at + 48, e);
    }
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

void throughCache (const Byte* s, Byte* d, std::size_t len)
{
    if (isAligned (s))
        copyAligned (s, d, len);
    else
        copyUnalignedSource (s, d, len);
}

// Whether a block of len bytes (from the probe threshold on) is at least half the cache.
bool streams (std::size_t len)
{
    const std::int64_t cache = cacheSize();
    return cache >= 0 && static_cast<std::int64_t> (len) >= cache / 2;
}

void copy (const Byte* s, Byte* d, std::size_t len)
{
    if (len < 64)
    {
        copySmall (s, d, len);
        return;
    }
    if (! isAligned (d))
    {
        storeu (d, loadu (s));
        const std::size_t step = 16 - (reinterpret_cast<std::uintptr_t> (d) & 15);
        s += step;
        d += step;
        len -= step;
        if (len < 64)
        {
            copySmall (s, d, len);
            return;
        }
        if (isAligned (s))
        {
            copyAligned (s, d, len);
            return;
        }
        if (len < kProbeFrom)
        {
            copyUnalignedSource (s, d, len);
            return;
        }
    }
    else if (len < kProbeFrom)
    {
        throughCache (s, d, len);
        return;
    }
    if (streams (len))
        stream (s, d, len);
    else
        throughCache (s, d, len);
}
} // namespace
} // namespace cantorel_copy_sse2

void* vecCopyStreaming_sse2 (const void* src, void* dst, std::int32_t bytes)
{
    cantorel_copy_sse2::copy (static_cast<const unsigned char*> (src), static_cast<unsigned char*> (dst),
                              static_cast<std::size_t> (static_cast<std::int64_t> (bytes)));
    return dst;
}

PrimStatus vecCopy_sse2 (const void* src, void* dst, std::int32_t bytes)
{
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (bytes < 1)
        return kPrimErrBadLength;
    vecCopyStreaming_sse2 (src, dst, bytes);
    return kPrimOk;
}

int vecCopyStreamsForTesting_sse2 (std::int32_t bytes)
{
    const auto len = static_cast<std::size_t> (bytes);
    return len >= cantorel_copy_sse2::kProbeFrom && cantorel_copy_sse2::streams (len) ? 1 : 0;
}
