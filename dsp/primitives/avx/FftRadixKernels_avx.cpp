// Decimation-in-time radix-4/radix-8 complex FFT on 256-bit vectors.
//
// Data forms: after the first pass every 4 points are a "group" (4 real parts, 4 imaginary
// parts); from the second pass on every 8 points are a "split block" (8 real parts, 8
// imaginary parts). A split block covers the same 64 bytes as its points do interleaved, so a
// pass can change form in place. Passes after the second handle 8 positions per butterfly.
#include "dsp/primitives/avx/FftRadixKernels_avx.h"

#include "dsp/primitives/avx/FftButterflies_avx.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/avx/VectorHelpers_avx.h"

#include <immintrin.h>

namespace fft_radix_avx
{
namespace
{
using cantorel_avx::loadInterleaved8;
using cantorel_avx::storeInterleaved8;
using cantorel_avx::transpose8x8;

constexpr std::size_t kBlockPoints = 2048; // passes that fit in 16 KiB run block by block

using namespace cantorel_avx::fft;

// First radix-4 step without twiddles; returns the rows Y0..Y3 real, Y0..Y3 imaginary.
template <bool Inverse>
inline void firstButterflies (Cv x0, Cv x1, Cv x2, Cv x3, __m256* rows)
{
    Cv y0, y1, y2, y3;
    butterfly4<Inverse> (x0, x2, x1, x3, y0, y1, y2, y3);
    rows[0] = y0.re; rows[1] = y1.re; rows[2] = y2.re; rows[3] = y3.re;
    rows[4] = y0.im; rows[5] = y1.im; rows[6] = y2.im; rows[7] = y3.im;
    transpose8x8 (rows);
}

// Eight consecutive points from interleaved values, or from separate real and imaginary arrays.
struct InterleavedSource
{
    const float* data;
    Cv points8 (std::size_t p) const { return loadInterleaved8 (data + 2 * p); }
};

struct ArrayPairSource
{
    const float* re;
    const float* im;
    Cv points8 (std::size_t p) const { return { _mm256_loadu_ps (re + p), _mm256_loadu_ps (im + p) }; }
};

// Visits the first radix-4 step's butterflies in bit-reversed order: butterfly r reads the
// points r + j*n/4, rowsAt (x, rows) makes the groups of 4 of the eight butterflies from x on,
// and group r goes to group rev(r) of W.
template <class RowsAt>
void gatherGroups (float* W, std::size_t n, const std::int32_t* bitReverse, RowsAt rowsAt)
{
    static constexpr std::size_t kRev3[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
    const std::size_t eighth = n / 8, groupStride = n / 32;
    for (std::size_t t = 0;; ++t)
    {
        const std::int32_t entry = bitReverse[16 * t];
        if (t > 0 && entry == 0)
            break;
        const std::size_t j0 = 4 * static_cast<std::size_t> (entry);
        for (std::size_t half = 0; half < 2; ++half)
        {
            __m256 rows[8];
            rowsAt (j0 + half * eighth, rows);
            for (std::size_t l = 0; l < 8; ++l)
                _mm256_store_ps (W + 8 * (2 * t + half + kRev3[l] * groupStride), rows[l]);
        }
    }
}

// Gathers src in bit-reversed order while doing the first radix-4 step.
template <bool Inverse, class Source>
void firstPassGather (Source src, float* W, std::size_t n, const std::int32_t* bitReverse)
{
    const std::size_t quarter = n / 4;
    gatherGroups (W, n, bitReverse, [&] (std::size_t x, __m256* rows)
                  {
                      firstButterflies<Inverse> (src.points8 (x), src.points8 (x + quarter), src.points8 (x + 2 * quarter),
                                                 src.points8 (x + 3 * quarter), rows);
                  });
}

// How much of a forward transform's input is known to be zero: the upper half or the upper
// three quarters of the points. (With seven eighths zero the first step is folded into the
// second: secondPassFromPoints.)
enum class ZeroTail
{
    half,
    threeQuarters,
};

// Eight consecutive points, each repeated into a group of its own: what the first radix-4 step
// makes of a point whose three partners are zero.
inline void spreadToGroups (const float* points, __m256* groups)
{
    for (int h = 0; h < 2; ++h)
    {
        const __m256 v = _mm256_loadu_ps (points + 8 * h);
        const __m256 re0 = _mm256_permute_ps (v, 0x00), im0 = _mm256_permute_ps (v, 0x55);
        const __m256 re1 = _mm256_permute_ps (v, 0xAA), im1 = _mm256_permute_ps (v, 0xFF);
        groups[4 * h + 0] = _mm256_permute2f128_ps (re0, im0, 0x20);
        groups[4 * h + 1] = _mm256_permute2f128_ps (re1, im1, 0x20);
        groups[4 * h + 2] = _mm256_permute2f128_ps (re0, im0, 0x31);
        groups[4 * h + 3] = _mm256_permute2f128_ps (re1, im1, 0x31);
    }
}

// The forward gather and first step on an input with a zero tail. The arithmetic left is the
// full step's on its nonzero operands in the same order; adding or subtracting a zero is
// skipped (so a -0 may come out +0).
template <ZeroTail Tail>
void firstPassGatherPruned (const float* src, float* W, std::size_t n, const std::int32_t* bitReverse)
{
    const std::size_t quarter = n / 4;
    gatherGroups (W, n, bitReverse, [&] (std::size_t x, __m256* rows)
                  {
                      if constexpr (Tail == ZeroTail::half)
                      {
                          // Points x + n/2 and x + 3n/4 are zero: the sums and differences with
                          // them are the points x and x + n/4 themselves.
                          const Cv x0 = loadInterleaved8 (src + 2 * x), x1 = loadInterleaved8 (src + 2 * (x + quarter));
                          const Cv y0 = add (x0, x1), y2 = sub (x0, x1);
                          const Cv y1 = subTimesI<false> (x0, x1), y3 = addTimesI<false> (x0, x1);
                          rows[0] = y0.re; rows[1] = y1.re; rows[2] = y2.re; rows[3] = y3.re;
                          rows[4] = y0.im; rows[5] = y1.im; rows[6] = y2.im; rows[7] = y3.im;
                          transpose8x8 (rows);
                      }
                      else
                      {
                          spreadToGroups (src + 2 * x, rows);
                      }
                  });
}

// 32 consecutive points as eight vectors of four interleaved points, prefetching ahead.
struct InterleavedBlockSource
{
    const float* data;
    InterleavedBlockSource advanced (std::size_t p) const { return { data + 2 * p }; }
    void load32 (std::size_t p, __m256* q) const
    {
        _mm_prefetch (reinterpret_cast<const char*> (data + 2 * p) + 512, _MM_HINT_T0);
        _mm_prefetch (reinterpret_cast<const char*> (data + 2 * p) + 576, _MM_HINT_T0);
        for (std::size_t g = 0; g < 8; ++g)
            q[g] = _mm256_loadu_ps (data + 2 * p + 8 * g);
    }
};

struct ArrayPairBlockSource
{
    const float* re;
    const float* im;
    ArrayPairBlockSource advanced (std::size_t p) const { return { re + p, im + p }; }
    void load32 (std::size_t p, __m256* q) const
    {
        _mm_prefetch (reinterpret_cast<const char*> (re + p) + 512, _MM_HINT_T0);
        _mm_prefetch (reinterpret_cast<const char*> (im + p) + 512, _MM_HINT_T0);
        for (std::size_t g = 0; g < 8; ++g)
        {
            const __m128 r = _mm_loadu_ps (re + p + 4 * g), i = _mm_loadu_ps (im + p + 4 * g);
            q[g] = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_unpacklo_ps (r, i)), _mm_unpackhi_ps (r, i), 1);
        }
    }
};

// The same first step on data already in bit-reversed order: every 4 consecutive points become
// their group of 4 in place (from data to W, which may be data itself).
template <bool Inverse, class Source>
void firstPassInPlace (Source data, float* W, std::size_t points)
{
    for (std::size_t p = 0; p < points; p += 32)
    {
        __m256 q[8];
        data.load32 (p, q);
        // Rows: y0 re of groups 0..7, y0 im, y1 re, y1 im, ...
        transpose8x8 (q);
        const Cv y0 { q[0], q[1] }, y1 { q[2], q[3] }, y2 { q[4], q[5] }, y3 { q[6], q[7] };
        __m256 rows[8];
        // The points of a group hold sub-transforms 0, 2, 1, 3 of the 4-point step.
        firstButterflies<Inverse> (y0, y2, y1, y3, rows);
        for (std::size_t g = 0; g < 8; ++g)
            _mm256_store_ps (W + 2 * p + 8 * g, rows[g]);
    }
}

// The second step's outputs as two split blocks: the lower 128-bit halves to a, the upper to b.
inline void storeSplitBlocks (float* a, float* b, const Cv& o0, const Cv& o1, const Cv& o2, const Cv& o3)
{
    _mm256_store_ps (a + 0, _mm256_permute2f128_ps (o0.re, o1.re, 0x20));
    _mm256_store_ps (a + 8, _mm256_permute2f128_ps (o0.im, o1.im, 0x20));
    _mm256_store_ps (a + 16, _mm256_permute2f128_ps (o2.re, o3.re, 0x20));
    _mm256_store_ps (a + 24, _mm256_permute2f128_ps (o2.im, o3.im, 0x20));
    _mm256_store_ps (b + 0, _mm256_permute2f128_ps (o0.re, o1.re, 0x31));
    _mm256_store_ps (b + 8, _mm256_permute2f128_ps (o0.im, o1.im, 0x31));
    _mm256_store_ps (b + 16, _mm256_permute2f128_ps (o2.re, o3.re, 0x31));
    _mm256_store_ps (b + 24, _mm256_permute2f128_ps (o2.im, o3.im, 0x31));
}

// 4-point to 16-point transforms: runs of 4 groups become two split blocks. Two runs share
// each 256-bit register, one per 128-bit half.
template <bool Inverse>
void secondPass (float* W, std::size_t points, const float* tw)
{
    const __m256 c1 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (tw + 0));
    const __m256 s1 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (tw + 4));
    const __m256 c2 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (tw + 8));
    const __m256 s2 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (tw + 12));
    const __m256 c3 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (tw + 16));
    const __m256 s3 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (tw + 20));
    for (std::size_t p = 0; p < points; p += 32)
    {
        float* a = W + 2 * p;
        float* b = a + 32;
        Cv g[4];
        for (int j = 0; j < 4; ++j)
        {
            const __m256 ga = _mm256_load_ps (a + 8 * j), gb = _mm256_load_ps (b + 8 * j);
            g[j] = { _mm256_permute2f128_ps (ga, gb, 0x20), _mm256_permute2f128_ps (ga, gb, 0x31) };
        }
        Cv o0, o1, o2, o3;
        butterfly4<Inverse> (g[0], twiddle<Inverse> (g[1], c2, s2), twiddle<Inverse> (g[2], c1, s1),
                             twiddle<Inverse> (g[3], c3, s3), o0, o1, o2, o3);
        storeSplitBlocks (a, b, o0, o1, o2, o3);
    }
}

// The forward's first two steps for an input of which only the first n/8 points can be
// nonzero, over W's points [start, start + points). Group 8q + j of the first step would hold
// four copies of point rev(8q + j), and nothing for odd j; so the second step's butterfly q
// reads just the points R, R + s (groups 0, 4) and R + 2s, R + 3s (groups 2, 6), with
// R = rev(q) over the bits of s = n/32, and does secondPass's arithmetic on those.
void secondPassFromPoints (const float* src, float* W, std::size_t start, std::size_t points, std::size_t n,
                           const float* tw)
{
    const __m256 c1 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (tw + 0));
    const __m256 s1 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (tw + 4));
    const __m256i pickRe = _mm256_setr_epi32 (0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i pickIm = _mm256_setr_epi32 (1, 1, 1, 1, 3, 3, 3, 3);
    const std::size_t s = n / 32;
    // Lower lanes point a, upper lanes point a + s, each spread over four lanes.
    auto spreadPair = [&] (std::size_t a)
    {
        __m128 v = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (src + 2 * a));
        v = _mm_loadh_pi (v, reinterpret_cast<const __m64*> (src + 2 * (a + s)));
        const __m256 both = _mm256_insertf128_ps (_mm256_castps128_ps256 (v), v, 1);
        return Cv { _mm256_permutevar_ps (both, pickRe), _mm256_permutevar_ps (both, pickIm) };
    };
    std::size_t q = start / 32, r = 0;
    for (std::size_t bit = 1, rbit = s / 2; bit < s; bit <<= 1, rbit >>= 1)
        if ((q & bit) != 0)
            r |= rbit;
    for (std::size_t p = start; p < start + points; p += 32)
    {
        const Cv u = spreadPair (r), v = twiddle<false> (spreadPair (r + 2 * s), c1, s1);
        // Sub-transforms 2 and 3 of the butterfly are zero: its first sums and differences
        // are its other two inputs.
        const Cv o0 = add (u, v), o2 = sub (u, v);
        const Cv o1 = subTimesI<false> (u, v), o3 = addTimesI<false> (u, v);
        float* a = W + 2 * p;
        float* b = a + 32;
        storeSplitBlocks (a, b, o0, o1, o2, o3);
        // The next q's reversal: a carry from the top bit down.
        std::size_t rbit = s / 2;
        while ((r & rbit) != 0)
        {
            r ^= rbit;
            rbit >>= 1;
        }
        r |= rbit;
    }
}

template <bool Inverse, Output Mode, class Dst>
void runStage (const FftRadixStage& stage, float* W, Dst out, std::size_t points, const float* tw)
{
    const std::size_t b = std::size_t { 1 } << stage.off;
    if (stage.radix == 8)
        radix8Pass<Inverse, Mode, ProductFirst, Dst> (W, out, points, b, tw);
    else
        radix4Pass<Inverse, Mode, Dst> (W, out, points, b, tw);
}

std::size_t segmentFloats (const FftRadixStage& stage)
{
    if (stage.off == 2)
        return 24;
    const std::size_t b = std::size_t { 1 } << stage.off;
    return stage.radix == 8 ? 14 * b : 6 * b;
}

std::size_t combinedLength (const FftRadixStage& stage)
{
    return std::size_t { 1 } << (stage.off + (stage.radix == 8 ? 3 : 2));
}

// Every pass after the first. Passes whose transforms fit in a block of 2048 points run block
// by block; the rest sweep the whole area; the last writes to out in the given form.
// points: a forward's input with nothing beyond its first n/8 points, whose first two steps
// then come straight from it (secondPassFromPoints), or null.
template <bool Inverse, Output FinalMode, class Dst, class Source = InterleavedBlockSource>
void laterPasses (float* W, Dst out, std::size_t n, const float* twiddles, Source data, bool firstInBlocks,
                  const float* points = nullptr)
{
    FftRadixStage stages[kFftMaxRadixStages];
    std::size_t m = 0;
    while ((std::size_t { 1 } << m) < n)
        ++m;
    const std::int32_t count = fftRadixStagePlan_avx (static_cast<std::int32_t> (m), stages);

    const float* segment[kFftMaxRadixStages];
    const float* t = twiddles;
    for (std::int32_t s = 0; s < count; ++s)
    {
        segment[s] = t;
        t += segmentFloats (stages[s]);
    }

    // Stages 0 to inBlock - 1 run inside blocks (all but the final one when n <= 2048).
    std::int32_t inBlock = 0;
    const std::size_t block = n <= kBlockPoints ? n : kBlockPoints;
    while (inBlock < count - 1 && combinedLength (stages[inBlock]) <= block)
        ++inBlock;

    for (std::size_t start = 0; start < n; start += block)
    {
        float* w = W + 2 * start;
        if (firstInBlocks)
        {
            firstPassInPlace<Inverse> (data.advanced (start), w, block);
        }
        if (! Inverse && points != nullptr)
            secondPassFromPoints (points, W, start, block, n, segment[0]);
        else
            secondPass<Inverse> (w, block, segment[0]);
        for (std::int32_t s = 1; s < inBlock; ++s)
            runStage<Inverse, Output::splitInW> (stages[s], w, static_cast<float*> (nullptr), block, segment[s]);
    }
    for (std::int32_t s = inBlock; s < count - 1; ++s)
        runStage<Inverse, Output::splitInW> (stages[s], W, static_cast<float*> (nullptr), n, segment[s]);
    runStage<Inverse, FinalMode> (stages[count - 1], W, out, n, segment[count - 1]);
}

bool aligned32 (const void* p)
{
    return (reinterpret_cast<std::uintptr_t> (p) & 31) == 0;
}

template <bool Inverse>
void radixNatural (const float* src, float* dst, std::size_t n, const float* twiddles,
                   const std::int32_t* bitReverse, float* work)
{
    float* W = (dst != src && aligned32 (dst)) ? dst : work;
    firstPassGather<Inverse> (InterleavedSource { src }, W, n, bitReverse);
    laterPasses<Inverse, Output::interleaved> (W, dst, n, twiddles, InterleavedBlockSource { nullptr }, false);
}

// The forward transform of src whose points from nonzeroPoints on are zero.
void radixNaturalPruned (const float* src, float* dst, std::size_t n, const float* twiddles,
                         const std::int32_t* bitReverse, float* work, std::size_t nonzeroPoints)
{
    float* W = (dst != src && aligned32 (dst)) ? dst : work;
    const InterleavedBlockSource none { nullptr };
    if (nonzeroPoints <= n / 8)
    {
        // Straight from src: W must not be src (in place W is the work area).
        laterPasses<false, Output::interleaved> (W, dst, n, twiddles, none, false, src);
        return;
    }
    if (nonzeroPoints <= n / 4)
        firstPassGatherPruned<ZeroTail::threeQuarters> (src, W, n, bitReverse);
    else if (nonzeroPoints <= n / 2)
        firstPassGatherPruned<ZeroTail::half> (src, W, n, bitReverse);
    else
        firstPassGather<false> (InterleavedSource { src }, W, n, bitReverse);
    laterPasses<false, Output::interleaved> (W, dst, n, twiddles, none, false);
}

template <bool Inverse>
void radixPermuted (float* data, std::size_t n, const float* twiddles, float* work, std::int32_t interleaveResult)
{
    float* W = aligned32 (data) ? data : work;
    if (interleaveResult == 1)
        laterPasses<Inverse, Output::interleaved> (W, data, n, twiddles, InterleavedBlockSource { data }, true);
    else
        laterPasses<Inverse, Output::split> (W, data, n, twiddles, InterleavedBlockSource { data }, true);
}

template <bool Inverse>
void radixNaturalSplit (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::size_t n,
                        const float* twiddles, const std::int32_t* bitReverse, float* work)
{
    firstPassGather<Inverse> (ArrayPairSource { srcRe, srcIm }, work, n, bitReverse);
    laterPasses<Inverse, Output::arrays> (work, ArrayPair { dstRe, dstIm }, n, twiddles, InterleavedBlockSource { nullptr },
                                          false);
}

template <bool Inverse>
void radixPermutedSplit (float* re, float* im, std::size_t n, const float* twiddles, float* work)
{
    laterPasses<Inverse, Output::arrays> (work, ArrayPair { re, im }, n, twiddles, ArrayPairBlockSource { re, im }, true);
}
} // namespace
} // namespace fft_radix_avx

void fftComplexRadixForward_avx (const float* src, float* dst, std::size_t n, const float* twiddles,
                                 const std::int32_t* bitReverseTable, float* work)
{
    fft_radix_avx::radixNatural<false> (src, dst, n, twiddles, bitReverseTable, work);
}

void fftComplexRadixForwardPruned_avx (const float* src, float* dst, std::size_t n, const float* twiddles,
                                       const std::int32_t* bitReverseTable, float* work, std::size_t nonzeroPoints)
{
    fft_radix_avx::radixNaturalPruned (src, dst, n, twiddles, bitReverseTable, work, nonzeroPoints);
}

void fftComplexRadixInverse_avx (const float* src, float* dst, std::size_t n, const float* twiddles,
                                 const std::int32_t* bitReverseTable, float* work)
{
    fft_radix_avx::radixNatural<true> (src, dst, n, twiddles, bitReverseTable, work);
}

void fftComplexRadixForwardPermuted_avx (float* data, std::size_t n, const float* twiddles, float* work,
                                         std::int32_t interleaveResult)
{
    fft_radix_avx::radixPermuted<false> (data, n, twiddles, work, interleaveResult);
}

void fftComplexRadixInversePermuted_avx (float* data, std::size_t n, const float* twiddles, float* work,
                                         std::int32_t interleaveResult)
{
    fft_radix_avx::radixPermuted<true> (data, n, twiddles, work, interleaveResult);
}

void fftComplexRadixForwardSplit_avx (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                                      std::int32_t n, const float* twiddles, const std::int32_t* bitReverseTable,
                                      float* work)
{
    fft_radix_avx::radixNaturalSplit<false> (srcRe, srcIm, dstRe, dstIm, static_cast<std::size_t> (n), twiddles,
                                             bitReverseTable, work);
}

void fftComplexRadixInverseSplit_avx (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                                      std::int32_t n, const float* twiddles, const std::int32_t* bitReverseTable,
                                      float* work)
{
    fft_radix_avx::radixNaturalSplit<true> (srcRe, srcIm, dstRe, dstIm, static_cast<std::size_t> (n), twiddles,
                                            bitReverseTable, work);
}

void fftComplexRadixForwardPermutedSplit_avx (float* re, float* im, std::size_t n, const float* twiddles, float* work)
{
    fft_radix_avx::radixPermutedSplit<false> (re, im, n, twiddles, work);
}

void fftComplexRadixInversePermutedSplit_avx (float* re, float* im, std::size_t n, const float* twiddles, float* work)
{
    fft_radix_avx::radixPermutedSplit<true> (re, im, n, twiddles, work);
}
