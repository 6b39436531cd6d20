/*
 * Zeroes, fills and copies memory with 32-byte and 16-byte vector stores, choosing a path by size.
 * Fills go through fillPlain: a power-of-two ladder of stores below 256 bytes, forward aligned
 * 256-byte blocks after aligning the destination, and for larger ranges a backward run of aligned
 * 16-byte stores once the tail is written. vecCopyPlain_avx copies with the same shape, and copies
 * above 32767 bytes go to vecCopyLarge_avx, which uses rep movs with the widest unit on which
 * source and destination agree. Zeroing above 2 MiB may switch to non-temporal stores. Only the
 * status-returning entry points check their arguments.
 */
#include "dsp/primitives/CpuFeatures.h"
#include "dsp/primitives/VectorMemory.h"

#include <cstring>
#include <initializer_list>
#include <immintrin.h>
#include <x86intrin.h>

namespace cantorel_avx
{
namespace
{
using Byte = unsigned char;

// The ladders handle pieces of 128 bytes and less, so the n they receive must stay below 256.
constexpr std::size_t kLadderLimit = 256;
// After the destination is aligned, fills of at least this many bytes run backward with 16-byte
// stores instead of forward 256-byte blocks.
constexpr std::size_t kFillBackwardFrom = 32768;
// Copies make the same switch at half the fill threshold.
constexpr std::size_t kCopyBackwardFrom = 16384;
// Zeroing up to 2 MiB always uses plain stores; only larger ranges consider streaming.
constexpr std::size_t kZeroPlainMax = 2u * 1024 * 1024;
// vecCopy_avx sends larger counts to the rep movs copy; 32767 bytes itself still takes the vector
// path.
constexpr std::int32_t kCopyPlainMax = 32767;

// a must be a power of two for the mask a - 1 to test the low bits.
bool isAligned (const void* p, std::uintptr_t a) { return (reinterpret_cast<std::uintptr_t> (p) & (a - 1)) == 0; }

std::size_t distanceToAlignment (const void* p, std::uintptr_t a)
{
    const auto addr = reinterpret_cast<std::uintptr_t> (p);
    // For example, address 0x1005 with a = 32 rounds up to 0x1020, giving 27; an aligned address
    // gives 0.
    return static_cast<std::size_t> (((addr + a - 1) & ~(a - 1)) - addr);
}

// A 32-byte pattern register; every fill keeps its phase because all pieces start at offsets
// that are multiples of the element size.
struct Pattern
{
    __m256i v;
    Byte bytes[32];
    // v is also stored into bytes, so the scalar tail stores of 8, 4, 2 and 1 bytes write the
    // pattern's own leading bytes.
    explicit Pattern (__m256i value) : v (value) { _mm256_storeu_si256 (reinterpret_cast<__m256i*> (bytes), value); }
};

// Below 256 bytes: power-of-two pieces from the front.
void fillLadder (Byte* p, std::size_t n, const Pattern& pat)
{
    // Each set bit of n writes one piece from pattern offset 0, largest first. An int32 fill of 3
    // elements (n = 12) writes 8 bytes and then 4 at offset 8, still a multiple of the element
    // size. Bits above 128 are ignored, which is why n must be below 256.
    if (n & 128)
    {
        for (int i = 0; i < 4; ++i)
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p + 32 * i), pat.v);
        p += 128;
    }
    if (n & 64)
    {
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p), pat.v);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p + 32), pat.v);
        p += 64;
    }
    if (n & 32)
    {
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p), pat.v);
        p += 32;
    }
    if (n & 16)
    {
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), _mm256_castsi256_si128 (pat.v));
        p += 16;
    }
    if (n & 8)
    {
        std::memcpy (p, pat.bytes, 8);
        p += 8;
    }
    if (n & 4)
    {
        std::memcpy (p, pat.bytes, 4);
        p += 4;
    }
    if (n & 2)
    {
        std::memcpy (p, pat.bytes, 2);
        p += 2;
    }
    // A single byte is left only for byte-granular callers, that is zeroing or int8 fills; the
    // other element sizes make n even.
    if (n & 1)
        *p = pat.bytes[0];
}

void fillPlain (Byte* p, std::size_t n, const Pattern& pat)
{
    if (n < kLadderLimit)
    {
        fillLadder (p, n, pat);
        return;
    }
    // One unaligned 32-byte store covers the head, then p moves less than 32 bytes to the
    // boundary. The bytes in between get the same pattern twice, and the pattern stays in phase
    // because callers pass p aligned to the element size. At least 225 bytes remain afterwards.
    if (! isAligned (p, 32))
    {
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p), pat.v);
        const std::size_t step = distanceToAlignment (p, 32);
        p += step;
        n -= step;
    }
    if (n < kFillBackwardFrom)
    {
        while (n >= 256)
        {
            for (int i = 0; i < 8; ++i)
                _mm256_store_si256 (reinterpret_cast<__m256i*> (p + 32 * i), pat.v);
            p += 256;
            n -= 256;
        }
        fillLadder (p, n, pat);
        return;
    }
    // The last 64 bytes are written unaligned first and n is rounded down to a multiple of 64, so
    // the loop needs no tail. For example, n = 40010 writes bytes 39946 to 40009 here and leaves
    // 625 blocks.
    if (n % 64 != 0)
    {
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p + n - 64), pat.v);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p + n - 32), pat.v);
        n -= n % 64;
    }
    const __m128i half = _mm256_castsi256_si128 (pat.v);
    // q stays 16-byte aligned because p is 32-aligned and n is a multiple of 64.
    for (Byte* q = p + n; q > p;)
    {
        q -= 64;
        _mm_store_si128 (reinterpret_cast<__m128i*> (q + 48), half);
        _mm_store_si128 (reinterpret_cast<__m128i*> (q + 32), half);
        _mm_store_si128 (reinterpret_cast<__m128i*> (q + 16), half);
        _mm_store_si128 (reinterpret_cast<__m128i*> (q), half);
    }
}

// count elements of value: one by one when ptr is not aligned to the element size, else
// through the byte fill with pattern (value repeated over 32 bytes).
template <typename T>
void fillElements (T value, T* ptr, std::size_t count, __m256i pattern)
{
    // With a misaligned ptr, the step to the next 32-byte boundary need not be a multiple of
    // sizeof (T) and would shift the pattern's phase, so such arrays are filled one element at a
    // time through memcpy.
    if (! isAligned (ptr, sizeof (T)))
    {
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy (reinterpret_cast<Byte*> (ptr) + sizeof (T) * i, &value, sizeof (T));
        return;
    }
    fillPlain (reinterpret_cast<Byte*> (ptr), count * sizeof (T), Pattern (pattern));
}

// A range of at most 2 MiB, a failed query or a non-positive cache size all keep plain stores. The
// reported cache size is compared directly with the byte count.
bool shouldStream (std::size_t bytes)
{
    if (bytes <= kZeroPlainMax)
        return false;
    std::int32_t cache = 0;
    if (cpuGetCacheSize (&cache) != kPrimOk)
        return false;
    return cache > 0 && static_cast<std::size_t> (cache) < bytes;
}

void copyLadder (const Byte* s, Byte* d, std::size_t n)
{
    // This is the fillLadder scheme, with each piece copied by unaligned loads and stores; pieces
    // of 8 bytes and less go through memcpy.
    for (std::size_t piece = 128; piece >= 32; piece /= 2)
        if (n & piece)
        {
            for (std::size_t i = 0; i < piece; i += 32)
                _mm256_storeu_si256 (reinterpret_cast<__m256i*> (d + i),
                                     _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (s + i)));
            s += piece;
            d += piece;
        }
    if (n & 16)
    {
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (d), _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s)));
        s += 16;
        d += 16;
    }
    for (std::size_t piece = 8; piece >= 1; piece /= 2)
        if (n & piece)
        {
            std::memcpy (d, s, piece);
            s += piece;
            d += piece;
        }
}
} // namespace
} // namespace cantorel_avx

using namespace cantorel_avx;

void* vecZeroPlain_avx (void* ptr, std::size_t bytes)
{
    fillPlain (static_cast<Byte*> (ptr), bytes, Pattern (_mm256_setzero_si256()));
    // Returning ptr matches memset's convention.
    return ptr;
}

void* vecZeroStreaming_avx (void* ptr, std::size_t bytes)
{
    // When called directly, small ranges and an unknown or larger cache fall back to the plain
    // zero.
    if (! shouldStream (bytes))
        return vecZeroPlain_avx (ptr, bytes);

    auto* p = static_cast<Byte*> (ptr);
    std::size_t n = bytes;
    const __m256 zero = _mm256_setzero_ps();
    // Two unaligned stores clear the first 64 bytes, then p moves less than 64 bytes to a 64-byte
    // boundary. n exceeds 2 MiB here, so the step cannot pass the end.
    if (! isAligned (p, 64))
    {
        _mm256_storeu_ps (reinterpret_cast<float*> (p), zero);
        _mm256_storeu_ps (reinterpret_cast<float*> (p + 32), zero);
        const std::size_t step = distanceToAlignment (p, 64);
        p += step;
        n -= step;
    }
    // Whole 64-byte lines are streamed. The 32- and 16-byte remainders stay aligned and are
    // streamed too, and only pieces under 16 bytes use memset.
    for (; n >= 64; p += 64, n -= 64)
    {
        _mm256_stream_ps (reinterpret_cast<float*> (p), zero);
        _mm256_stream_ps (reinterpret_cast<float*> (p + 32), zero);
    }
    if (n & 32)
    {
        _mm256_stream_ps (reinterpret_cast<float*> (p), zero);
        p += 32;
    }
    if (n & 16)
    {
        _mm_stream_ps (reinterpret_cast<float*> (p), _mm_setzero_ps());
        p += 16;
    }
    for (std::size_t piece = 8; piece >= 1; piece /= 2)
        if (n & piece)
        {
            std::memset (p, 0, piece);
            p += piece;
        }
    _mm_sfence();  // non-temporal stores are weakly ordered
    return ptr;
}

PrimStatus vecZero_avx (float* ptr, std::int32_t len)
{
    if (ptr == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    // In size_t: len * 4 overflows 32 bits from 2^29 elements on.
    const std::size_t bytes = static_cast<std::size_t> (len) * sizeof (float);
    // For example, len = 1,000,000 gives 4,000,000 bytes, above 2,097,152, so the streaming path
    // runs; it still uses plain stores unless the reported cache is smaller than the range.
    if (bytes <= kZeroPlainMax)
        vecZeroPlain_avx (ptr, bytes);
    else
        vecZeroStreaming_avx (ptr, bytes);
    return kPrimOk;
}

void vecSetInt32Plain_avx (std::int32_t value, std::int32_t* ptr, std::size_t count)
{
    // The pattern repeats value eight times over 32 bytes; fillElements then chooses between the
    // byte fill and per-element stores.
    fillElements (value, ptr, count, _mm256_set1_epi32 (value));
}

void vecSetInt16Plain_avx (std::int16_t value, std::int16_t* ptr, std::size_t count)
{
    fillElements (value, ptr, count, _mm256_set1_epi16 (value));
}

void vecSetInt8Plain_avx (std::int8_t value, std::int8_t* ptr, std::size_t count)
{
    // A byte is always aligned to its size, so the int8 fill skips fillElements.
    fillPlain (reinterpret_cast<Byte*> (ptr), count, Pattern (_mm256_set1_epi8 (value)));
}

void vecCopyPlain_avx (const void* src, void* dst, std::size_t bytes)
{
    auto* s = static_cast<const Byte*> (src);
    auto* d = static_cast<Byte*> (dst);
    std::size_t n = bytes;
    if (n < kLadderLimit)
    {
        copyLadder (s, d, n);
        return;
    }
    // Alignment follows dst: one unaligned 32-byte copy covers the head, then both pointers move
    // to dst's next 32-byte boundary so that later stores can be aligned.
    if (! isAligned (d, 32))
    {
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (d), _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (s)));
        const std::size_t step = distanceToAlignment (d, 32);
        s += step;
        d += step;
        n -= step;
    }
    if (n < kCopyBackwardFrom)
    {
        // Source alignment picks the load: aligned 32-byte loads, unaligned 32-byte loads when src
        // is only 16-aligned, and otherwise unaligned 16-byte loads in 64-byte blocks. copyLadder
        // then copies the remainder, under 256 or 64 bytes.
        if (isAligned (s, 32))
        {
            for (; n >= 256; s += 256, d += 256, n -= 256)
                for (int i = 0; i < 8; ++i)
                    _mm256_store_si256 (reinterpret_cast<__m256i*> (d + 32 * i),
                                        _mm256_load_si256 (reinterpret_cast<const __m256i*> (s + 32 * i)));
        }
        else if (isAligned (s, 16))
        {
            for (; n >= 256; s += 256, d += 256, n -= 256)
                for (int i = 0; i < 8; ++i)
                    _mm256_store_si256 (reinterpret_cast<__m256i*> (d + 32 * i),
                                        _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (s + 32 * i)));
        }
        else
        {
            for (; n >= 64; s += 64, d += 64, n -= 64)
                for (int i = 0; i < 4; ++i)
                    _mm_store_si128 (reinterpret_cast<__m128i*> (d + 16 * i),
                                     _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + 16 * i)));
        }
        copyLadder (s, d, n);
        return;
    }
    // As in fillPlain, the last 64 bytes are copied first, so the backward loop handles whole
    // 64-byte blocks only.
    if (n % 64 != 0)
    {
        for (std::size_t off : { n - 64, n - 32 })
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (d + off),
                                 _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (s + off)));
        n -= n % 64;
    }
    // dst is 32-aligned here, so matching low four address bits mean src is 16-aligned and aligned
    // loads are allowed.
    const bool sameAlignment = ((reinterpret_cast<std::uintptr_t> (s) ^ reinterpret_cast<std::uintptr_t> (d)) & 15) == 0;
    // Blocks are copied from the end toward the start, and within each block from the highest
    // 16-byte piece down.
    for (std::size_t off = n; off > 0;)
    {
        off -= 64;
        for (int i = 3; i >= 0; --i)
        {
            const auto* from = reinterpret_cast<const __m128i*> (s + off + 16 * i);
            const __m128i v = sameAlignment ? _mm_load_si128 (from) : _mm_loadu_si128 (from);
            _mm_store_si128 (reinterpret_cast<__m128i*> (d + off + 16 * i), v);
        }
    }
}

namespace cantorel_avx
{
namespace
{
template <int Width>
void stringMove (const Byte*& s, Byte*& d, std::size_t units)
{
    if (units == 0)
        return;
    // The "+S", "+D" and "+c" constraints write the advanced pointers back into s and d, and
    // copyWithUnit relies on this to copy its tail. rep movs runs forward only with the direction
    // flag clear, which vecCopyLarge_avx ensures.
    if constexpr (Width == 8)
    {
#if defined(__x86_64__)
        asm volatile ("rep movsq" : "+S"(s), "+D"(d), "+c"(units) : : "memory");
#else
        // No 8-byte string move in 32-bit mode (the primitive tests build this level there).
        units *= 2;
        asm volatile ("rep movsl" : "+S"(s), "+D"(d), "+c"(units) : : "memory");
#endif
    }
    else if constexpr (Width == 4)
        asm volatile ("rep movsl" : "+S"(s), "+D"(d), "+c"(units) : : "memory");
    else if constexpr (Width == 2)
        asm volatile ("rep movsw" : "+S"(s), "+D"(d), "+c"(units) : : "memory");
    else
        asm volatile ("rep movsb" : "+S"(s), "+D"(d), "+c"(units) : : "memory");
}

// src must agree with dst modulo Width. Head pieces follow dst's low bits: with Width 8 and dst at
// 5 mod 8, piece 1 copies one byte (now 6 mod 8), piece 2 copies two (0 mod 8), and piece 4 is
// skipped.
template <int Width>
void copyWithUnit (const Byte* s, Byte* d, std::size_t n)
{
    // Align dst to the unit with smaller moves; src agrees with dst modulo the unit.
    for (std::size_t piece = 1; piece < static_cast<std::size_t> (Width); piece *= 2)
        if ((reinterpret_cast<std::uintptr_t> (d) & piece) != 0 && n >= piece)
        {
            std::memcpy (d, s, piece);
            s += piece;
            d += piece;
            n -= piece;
        }
    // The whole units move in one string instruction, and the remainder below Width is copied by
    // memcpy pieces, largest first. For Width 1 the tail loop does not run, since Width / 2 is 0.
    stringMove<Width> (s, d, n / Width);
    n %= Width;
    for (std::size_t piece = Width / 2; piece >= 1; piece /= 2)
        if (n & piece)
        {
            std::memcpy (d, s, piece);
            s += piece;
            d += piece;
        }
}
} // namespace
} // namespace cantorel_avx

void vecCopyLarge_avx (const void* src, void* dst, std::size_t bytes)
{
    // Bit 10 of EFLAGS is the direction flag. It is cleared for the forward string moves and set
    // again afterwards, so the caller sees it unchanged.
    constexpr unsigned long long kDirectionFlag = 1ull << 10;
    const bool directionWasSet = (__readeflags() & kDirectionFlag) != 0;
    if (directionWasSet)
        asm volatile ("cld" ::: "cc");

    const auto* s = static_cast<const Byte*> (src);
    auto* d = static_cast<Byte*> (dst);
    // The unit is the widest on which src and dst agree in their low bits. For example, src at 3
    // mod 8 and dst at 7 mod 8 give diff & 7 = 4, which selects the 4-byte unit.
    const auto diff = reinterpret_cast<std::uintptr_t> (s) ^ reinterpret_cast<std::uintptr_t> (d);
    if ((diff & 7) == 0)
        copyWithUnit<8> (s, d, bytes);
    else if ((diff & 3) == 0)
        copyWithUnit<4> (s, d, bytes);
    else if ((diff & 1) == 0)
        copyWithUnit<2> (s, d, bytes);
    else
        copyWithUnit<1> (s, d, bytes);

    if (directionWasSet)
        asm volatile ("std" ::: "cc");
}

PrimStatus vecCopy_avx (const void* src, void* dst, std::int32_t bytes)
{
    // Both error returns happen before any byte is written.
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (bytes < 1)
        return kPrimErrBadLength;
    // Counts of 32768 bytes and up use rep movs; smaller counts take the vector copy.
    if (bytes > kCopyPlainMax)
        vecCopyLarge_avx (src, dst, static_cast<std::size_t> (bytes));
    else
        vecCopyPlain_avx (src, dst, static_cast<std::size_t> (bytes));
    return kPrimOk;
}
