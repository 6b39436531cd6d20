// Two-level complex FFT of the SSE4.2 level: stage 1 runs the radix kernels' first pass over
// four phases at once and then each spectrum's twiddled passes; stage 2 is one radix-8 pass
// whose block q holds phase q, so it takes the factor of q itself (not of its digit reverse).
#include "dsp/primitives/sse4/FftTwoLevelKernels_sse4.h"

#include "dsp/primitives/sse4/FftRadixKernels_sse4.h"

#include <immintrin.h>

namespace cantorel_fft_twolevel_sse4
{
namespace
{
// The same plan and pass-1 details as this level's radix kernels.
struct Level
{
    static std::int32_t plan (std::int32_t m, std::int32_t* radices) { return fftRadixPlan_sse4 (m, radices); }
    static constexpr std::size_t kFourPointsFrom = 1024;
    static constexpr bool kOddBaseFromTable = false;
    static constexpr bool kDirect16 = false;
    static constexpr bool kPrefetch = true;
};
#include "dsp/primitives/detail/FftRadixSse.inl"

// Four adjacent values from interleaved data: two vectors of two values each, de-interleaved.
template <bool Aligned>
struct InterleavedFour
{
    const float* x;
    Cv operator() (std::size_t p) const
    {
        const __m128 a = Aligned ? _mm_load_ps (x + 2 * p) : _mm_loadu_ps (x + 2 * p);
        const __m128 b = Aligned ? _mm_load_ps (x + 2 * p + 4) : _mm_loadu_ps (x + 2 * p + 4);
        return { _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)), _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)) };
    }
};

template <bool Aligned>
struct ArrayPairFour
{
    const float* re;
    const float* im;
    Cv operator() (std::size_t p) const
    {
        return { Aligned ? _mm_load_ps (re + p) : _mm_loadu_ps (re + p), Aligned ? _mm_load_ps (im + p) : _mm_loadu_ps (im + p) };
    }
};

// Pass 1 of four c-point transforms at once: step i reads x[p + l + q 2c] with p = 4 rev[i],
// lane l being phase l; lane l's 4-point DFT is block 4i of spectrum l.
template <bool Inv, class Four>
void decimatedFirstPass (Four four, float* B, std::size_t c, const std::int32_t* rev)
{
    for (std::size_t i = 0; i < c / 4; ++i)
    {
        const std::size_t p = 4 * static_cast<std::size_t> (rev[i]);
        Cv a[4], s[4];
        for (std::size_t q = 0; q < 4; ++q)
            a[q] = four (p + q * 2 * c);
        dft4<Inv> (a, s);
        const std::size_t at[4] = { 4 * i, c + 4 * i, 2 * c + 4 * i, 3 * c + 4 * i };
        storeLanes<Out::splitAligned> (B, s, at);
    }
}

// Each spectrum through all its twiddled passes, the last one into dst.
template <bool Inv>
void decimatedPasses (float* B, float* dst, std::size_t c, const float* twiddles)
{
    const Out last = isAligned16 (dst) ? Out::splitAligned : Out::splitUnaligned;
    for (std::size_t l = 0; l < 4; ++l)
        twiddledPasses<Inv> (B + 2 * l * c, dst + 2 * l * c, c, twiddles, last);
}

template <bool Inv>
void decimated (const float* src, float* dst, std::size_t c, const float* twiddles, const std::int32_t* rev, float* work)
{
    float* B = (dst != src && isAligned16 (dst)) ? dst : work;
    if (isAligned16 (src))
        decimatedFirstPass<Inv> (InterleavedFour<true> { src }, B, c, rev);
    else
        decimatedFirstPass<Inv> (InterleavedFour<false> { src }, B, c, rev);
    decimatedPasses<Inv> (B, dst, c, twiddles);
}

template <bool Inv>
void decimatedSplit (const float* re, const float* im, float* out, std::size_t c, const float* twiddles,
                     const std::int32_t* rev)
{
    if (isAligned16 (re) && isAligned16 (im))
        decimatedFirstPass<Inv> (ArrayPairFour<true> { re, im }, out, c, rev);
    else
        decimatedFirstPass<Inv> (ArrayPairFour<false> { re, im }, out, c, rev);
    decimatedPasses<Inv> (out, out, c, twiddles);
}

// The combine pass: block q (phase q) times W^(q k), then the 8-point DFT in index order.
// Every step reads its eight blocks before it writes them.
template <bool Inv, class Store>
void combine (const float* S, std::size_t a, std::size_t count, const float* twiddles, Store store)
{
    const float* tw = twiddles;
    for (std::size_t k = 0; k < count; k += 4, tw += 56)
    {
        Cv u[8], s[8];
        u[0] = loadBlock (S, k);
        for (std::size_t q = 1; q < 8; ++q)
            u[q] = twiddle<Inv> (loadBlock (S, k + q * a), tw + 8 * (q - 1));
        dft8<Inv> (u, s);
        for (std::size_t q = 0; q < 8; ++q)
            store (k + q * a, s[q]);
    }
}

template <bool Inv>
void combineInterleaved (const float* S, float* dst, std::size_t a, std::size_t count, const float* twiddles)
{
    if (isAligned16 (dst))
        combine<Inv> (S, a, count, twiddles, [dst] (std::size_t p, Cv v) { storeBlock<Out::interleavedAligned> (dst, p, v); });
    else
        combine<Inv> (S, a, count, twiddles, [dst] (std::size_t p, Cv v) { storeBlock<Out::interleavedUnaligned> (dst, p, v); });
}

template <bool Inv>
void combineSplit (const float* S, float* re, float* im, std::size_t a, std::size_t count, const float* twiddles)
{
    if (isAligned16 (re) && isAligned16 (im))
        combine<Inv> (S, a, count, twiddles, [re, im] (std::size_t p, Cv v) {
            _mm_store_ps (re + p, v.re);
            _mm_store_ps (im + p, v.im);
        });
    else
        combine<Inv> (S, a, count, twiddles, [re, im] (std::size_t p, Cv v) {
            _mm_storeu_ps (re + p, v.re);
            _mm_storeu_ps (im + p, v.im);
        });
}
} // namespace
} // namespace cantorel_fft_twolevel_sse4

using namespace cantorel_fft_twolevel_sse4;

void fftComplexDecimatedForward_sse4 (const float* src, float* dst, std::uint64_t c, const float* twiddles,
                                      const std::int32_t* bitReverseTable, float* work)
{
    decimated<false> (src, dst, static_cast<std::size_t> (c), twiddles, bitReverseTable, work);
}

void fftComplexDecimatedInverse_sse4 (const float* src, float* dst, std::uint64_t c, const float* twiddles,
                                      const std::int32_t* bitReverseTable, float* work)
{
    decimated<true> (src, dst, static_cast<std::size_t> (c), twiddles, bitReverseTable, work);
}

void fftComplexDecimatedForwardSplit_sse4 (const float* srcRe, const float* srcIm, float* out, std::uint64_t c,
                                           const float* twiddles, const std::int32_t* bitReverseTable)
{
    decimatedSplit<false> (srcRe, srcIm, out, static_cast<std::size_t> (c), twiddles, bitReverseTable);
}

void fftComplexDecimatedInverseSplit_sse4 (const float* srcRe, const float* srcIm, float* out, std::uint64_t c,
                                           const float* twiddles, const std::int32_t* bitReverseTable)
{
    decimatedSplit<true> (srcRe, srcIm, out, static_cast<std::size_t> (c), twiddles, bitReverseTable);
}

void fftComplexCombineRadix8Forward_sse4 (const float* spectra, float* dst, std::uint64_t a, std::uint64_t count,
                                          const float* twiddles)
{
    combineInterleaved<false> (spectra, dst, static_cast<std::size_t> (a), static_cast<std::size_t> (count), twiddles);
}

void fftComplexCombineRadix8Inverse_sse4 (const float* spectra, float* dst, std::uint64_t a, std::uint64_t count,
                                          const float* twiddles)
{
    combineInterleaved<true> (spectra, dst, static_cast<std::size_t> (a), static_cast<std::size_t> (count), twiddles);
}

void fftComplexCombineRadix8ForwardSplit_sse4 (const float* spectra, float* dstRe, float* dstIm, std::uint64_t a,
                                               std::int32_t count, const float* twiddles)
{
    combineSplit<false> (spectra, dstRe, dstIm, static_cast<std::size_t> (a), static_cast<std::size_t> (count), twiddles);
}

void fftComplexCombineRadix8InverseSplit_sse4 (const float* spectra, float* dstRe, float* dstIm, std::uint64_t a,
                                               std::int32_t count, const float* twiddles)
{
    combineSplit<true> (spectra, dstRe, dstIm, static_cast<std::size_t> (a), static_cast<std::size_t> (count), twiddles);
}
