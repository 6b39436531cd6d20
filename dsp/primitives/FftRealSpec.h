// The real-FFT specification record and the parts of it that every processor level shares:
// the header layout, the scaling flags, release and the work-size query, and the index tables
// (bit reversal, permutation and swap lists) that no level computes differently.
//
// A record is one 32-byte-aligned block: the 136-byte header below, then the tables its order
// needs, all pointing into the same block. A level's set-up builds it; only that level's
// transforms may read it.
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstddef>
#include <cstdint>

constexpr std::int32_t kFftSpecKind = 6;

// Scaling flags of the set-up.
constexpr std::int32_t kFftScaleForward = 1; // forward result times 1/N
constexpr std::int32_t kFftScaleInverse = 2; // inverse result times 1/N
constexpr std::int32_t kFftScaleSqrt = 4;    // both directions times 1/sqrt(N)
constexpr std::int32_t kFftNoScale = 8;      // no scaling: the inverse returns N times the signal

constexpr std::int32_t kFftMaxOrder = 29;
constexpr std::size_t kFftSpecHeaderBytes = 136;

struct FftRealSpec
{
    std::int32_t kind;           // kFftSpecKind while live, 0 after release or a bad flag
    std::int32_t order;          // log2 of the real length N
    std::int32_t scaleForward;   // 1: the forward result is multiplied by scale
    std::int32_t scaleInverse;   // 1: the inverse result is multiplied by scale
    float scale;                 // 1/N or 1/sqrt(N); 0 without scaling
    std::int32_t hint;           // the caller's algorithm hint, recorded only
    std::int32_t workBytes;      // work area a transform needs, 0 for none
    std::int32_t ownedByLibrary; // 1 when the set-up allocated the block
    std::uint64_t reserved0;
    void* bitReverseTable;       // bit-reverse table, or the permutation tables of large orders
    float* radixTwiddles;        // radix twiddles (of the innermost rows for large orders)
    void* reserved1[2];
    float* postTable;            // forward post pass
    float* preTable;             // inverse pre pass
    void* reserved2[3];
    float* columnTwiddles[2];    // column tables of the large-order levels, outermost first
    void* reserved3;
};

// With 4-byte pointers the record is shorter, but the block keeps the full header's room, so
// the tables sit where they sit in the 64-bit build and the sizes a caller is told match.
#if UINTPTR_MAX > 0xFFFFFFFFu
static_assert (sizeof (FftRealSpec) == kFftSpecHeaderBytes, "the header is shared by every level");
static_assert (offsetof (FftRealSpec, bitReverseTable) == 40, "header layout");
static_assert (offsetof (FftRealSpec, postTable) == 72, "header layout");
static_assert (offsetof (FftRealSpec, columnTwiddles) == 112, "header layout");
#else
static_assert (sizeof (FftRealSpec) == 88, "the header is shared by every level");
static_assert (offsetof (FftRealSpec, bitReverseTable) == 40, "header layout");
static_assert (offsetof (FftRealSpec, postTable) == 56, "header layout");
static_assert (offsetof (FftRealSpec, columnTwiddles) == 76, "header layout");
#endif

// Invalidates a live record and frees its block when the library allocated it.
PrimStatus fftRealFreeSpec (FftRealSpec* spec);

// Bytes of work area to allocate for the record's transforms: workBytes + 32 (room to align a
// buffer of any address), or 0 when none is needed.
PrimStatus fftRealGetWorkSize (const FftRealSpec* spec, std::int32_t* workBytes);

// Table builders. Each writes at dst and returns the address behind what it wrote rounded up
// to a multiple of 32 (dst itself when it writes nothing).

// 2^(m-2) + 1 entries: entry i = 2 * (i with its m-2 low bits reversed), the last entry 0.
std::int32_t* fftBuildBitReverseTable (std::int32_t m, std::int32_t* dst);

// 2^(n-2b) entries (i with its n-2b low bits reversed) << b, then the swap list of 2b bits.
std::int32_t* fftBuildPermutationTables (std::int32_t n, std::int32_t b, std::int32_t* dst);

// Swap list of a w-bit tile permutation in 2^(w-2) + 1 entries: the pairs (4k, 4 rev(k)) with
// k < rev(k) in increasing k, a 0, the fixed points 4k in decreasing k, a final 0.
std::int32_t* fftBuildSwapPairs (std::int32_t w, std::int32_t* dst);

// sin(2*pi*i/1024) for i = 0 to 256, correctly rounded.
constexpr std::size_t kFftStaticSineTableSize = 257;
extern const float kFftStaticSineTable[kFftStaticSineTableSize];
