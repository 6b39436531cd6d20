// Column stages and block copies of the large-order complex FFT.
#include "dsp/primitives/avx/FftColumnPasses_avx.h"

#include "dsp/primitives/avx/FftButterflies_avx.h"

#include <immintrin.h>

namespace fft_columns_avx
{
namespace
{
using namespace cantorel_avx::fft;

// The last radix-4 stage of a level: one group of 4l values. Position k < l/2 reads its factors
// w1, w2 from the segment; position k + l/2 lies half a sub-transform further on and uses
// w1 e^(-i pi/4) and w2 (-i), formed from the same entries. Factor 3 is w1 w2, applied as a
// product: the inputs at k + 2l and k + 3l are combined as (p2 +- p3 w2) w1.
template <bool Inverse>
void lastRadix4 (float* block, std::size_t l, const float* tw)
{
    // h is SumFirst's nearest float to sqrt(1/2); it turns w1 into w1 e^(-i pi/4) for the second
    // half.
    const __m256 h = _mm256_set1_ps (SumFirst::kSqrtHalf);
    const std::size_t half = l / 2;
    for (std::size_t secondHalf = 0; secondHalf < 2; ++secondHalf)
    {
        // Both halves restart at tw, because position k + l/2 reads the entries of position k.
        // With l = 64, each half runs 4 steps of 8 positions and reads 128 floats.
        const float* t = tw;
        for (std::size_t k = secondHalf * half; k < (secondHalf + 1) * half; k += 8, t += 32)
        {
            __m256 c1 = _mm256_load_ps (t), s1 = _mm256_load_ps (t + 8);
            __m256 c2 = _mm256_load_ps (t + 16), s2 = _mm256_load_ps (t + 24);
            if (secondHalf != 0)
            {
                // A table pair stands for c + i s, so (c + i s)(1 - i) h = ((s + c) + i (s - c))
                // h.
                const __m256 c1h = _mm256_mul_ps (_mm256_add_ps (s1, c1), h);
                const __m256 s1h = _mm256_mul_ps (_mm256_sub_ps (s1, c1), h);
                c1 = c1h;
                s1 = s1h;
                // (c + i s)(-i) = s - i c; c2 is held in c2q because the new s2 needs the old c2.
                const __m256 c2q = s2;
                s2 = _mm256_xor_ps (c2, _mm256_set1_ps (-0.0f));
                c2 = c2q;
            }
            // Each input lies l complex values, or 2l floats of split blocks, after the previous
            // one.
            float* p0 = block + 2 * k;
            float* p1 = p0 + 2 * l;
            float* p2 = p1 + 2 * l;
            float* p3 = p2 + 2 * l;
            const Cv u0 = loadSplit (p0);
            // Rows 1, 2 and 3 hold sub-transforms 2, 1 and 3, so rows 1 and 3 are first multiplied
            // by w2.
            const Cv u1 = twiddle<Inverse> (loadSplit (p1), c2, s2);
            const Cv x2 = loadSplit (p2);
            const Cv v3 = twiddle<Inverse> (loadSplit (p3), c2, s2);
            // w1 x2 + w1 w2 x3 = w1 (x2 + w2 x3), so one product by w1 for each sum or difference
            // replaces a separate w3 twiddle.
            const Cv sum = twiddle<Inverse> (add (x2, v3), c1, s1);
            const Cv diff = twiddle<Inverse> (sub (x2, v3), c1, s1);
            const Cv a = add (u0, u1), b = sub (u0, u1);
            storeSplit (p0, add (a, sum));
            storeSplit (p2, sub (a, sum));
            storeSplit (p1, subTimesI<Inverse> (b, diff));
            storeSplit (p3, addTimesI<Inverse> (b, diff));
        }
    }
}

template <bool Inverse>
void radix4Stage (float* block, std::size_t l, std::size_t groups, const float* tw)
{
    // A single group is the level's last stage, whose table holds only factors 1 and 2 for half
    // the positions; otherwise the full-table pass runs over 4 l groups values with b = l.
    if (groups == 1)
        lastRadix4<Inverse> (block, l, tw);
    else
        radix4Pass<Inverse, Output::splitInW> (block, nullptr, 4 * l * groups, l, tw);
}
} // namespace
} // namespace fft_columns_avx

using namespace fft_columns_avx;

void fftColumnPassRadix8Forward_avx (float* block, std::size_t l, std::size_t groups, const float* twiddles)
{
    // Results go back into block as split blocks, so the out argument is not used.
    radix8Pass<false, Output::splitInW, SumFirst> (block, nullptr, 8 * l * groups, l, twiddles);
}

void fftColumnPassRadix8Inverse_avx (float* block, std::size_t l, std::size_t groups, const float* twiddles)
{
    radix8Pass<true, Output::splitInW, SumFirst> (block, nullptr, 8 * l * groups, l, twiddles);
}

void fftColumnPassRadix4Forward_avx (float* block, std::size_t l, std::size_t groups, const float* twiddles)
{
    radix4Stage<false> (block, l, groups, twiddles);
}

void fftColumnPassRadix4Inverse_avx (float* block, std::size_t l, std::size_t groups, const float* twiddles)
{
    radix4Stage<true> (block, l, groups, twiddles);
}

std::size_t fftGatherBlock_avx (const float* src, float* dst, std::size_t stride, std::size_t rows, std::size_t cols)
{
    for (std::size_t r = 0; r < rows; ++r)
    {
        // Stride counts complex values, so row r starts 2 r stride floats in. Each step copies 16
        // values (32 floats); for example, rows = 64 and cols = 64 pack 64 rows of 128 floats
        // contiguously into dst.
        const float* s = src + 2 * r * stride;
        for (std::size_t c = 0; c < cols; c += 16, s += 32, dst += 32)
        {
            const __m256 a = _mm256_loadu_ps (s), b = _mm256_loadu_ps (s + 8);
            const __m256 e = _mm256_loadu_ps (s + 16), f = _mm256_loadu_ps (s + 24);
            _mm256_storeu_ps (dst, a);
            _mm256_storeu_ps (dst + 8, b);
            _mm256_storeu_ps (dst + 16, e);
            _mm256_storeu_ps (dst + 24, f);
        }
    }
    return rows;
}

std::size_t fftScatterBlock_avx (float* dst, const float* src, std::size_t stride, std::size_t rows, std::size_t cols,
                                 std::int32_t interleave)
{
    for (std::size_t r = 0; r < rows; ++r)
    {
        // Each step moves one split block of 8 values (16 floats) into row r of dst.
        float* d = dst + 2 * r * stride;
        for (std::size_t c = 0; c < cols; c += 8, d += 16, src += 16)
        {
            const __m256 re = _mm256_loadu_ps (src), im = _mm256_loadu_ps (src + 8);
            if (interleave != 0)
            {
                cantorel_avx::storeInterleaved8 (d, { re, im });
            }
            else
            {
                _mm256_storeu_ps (d, re);
                _mm256_storeu_ps (d + 8, im);
            }
        }
    }
    return rows;
}
