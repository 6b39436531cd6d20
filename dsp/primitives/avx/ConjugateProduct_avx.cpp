#include "dsp/primitives/VectorComplex.h"
#include "dsp/primitives/avx/ComplexKernels_avx.h"

#include <climits>
#include <immintrin.h>

namespace cantorel_avx
{
namespace
{
// d = conj(s) * d for count values. s's imaginary parts are negated first and then the
// product runs exactly as vecMultiplyPackedSpectrumKernel_avx's, so the result is bit for bit
// that of conjugating s in memory and multiplying.
void conjugateProduct (const float* s, float* d, std::int32_t count)
{
    const __m256 oddSigns = _mm256_castsi256_ps (_mm256_set_epi32 (INT_MIN, 0, INT_MIN, 0, INT_MIN, 0, INT_MIN, 0));
    std::int32_t k = 0;
    for (; count - k >= 4; k += 4)
    {
        const __m256 sv = _mm256_xor_ps (_mm256_loadu_ps (s + 2 * k), oddSigns);
        const __m256 dv = _mm256_loadu_ps (d + 2 * k);
        const __m256 dr = _mm256_moveldup_ps (dv);
        const __m256 di = _mm256_movehdup_ps (dv);
        const __m256 swapped = _mm256_permute_ps (sv, _MM_SHUFFLE (2, 3, 0, 1));
        _mm256_storeu_ps (d + 2 * k, _mm256_addsub_ps (_mm256_mul_ps (dr, sv), _mm256_mul_ps (di, swapped)));
    }
    for (; k < count; ++k)
    {
        const float sr = s[2 * k], si = -s[2 * k + 1], dr = d[2 * k], di = d[2 * k + 1];
        d[2 * k] = sr * dr - si * di;
        d[2 * k + 1] = dr * si + di * sr;
    }
}
} // namespace
} // namespace cantorel_avx

void vecMultiplyConjPackedSpectrumKernel_avx (const float* src, float* srcDst, std::int32_t count)
{
    cantorel_avx::conjugateProduct (src, srcDst, count);
}

PrimStatus vecMultiplyConjPackedSpectrum_avx (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    // DC and Nyquist are real: their own conjugates.
    srcDst[0] *= src[0];
    std::int32_t first = 1;
    if (len % 2 == 0)
    {
        srcDst[1] *= src[1];
        first = 2;
    }
    const std::int32_t count = (len - first) / 2;
    if (count > 0)
        vecMultiplyConjPackedSpectrumKernel_avx (src + first, srcDst + first, count);
    return kPrimOk;
}
