/*
 * Scales the array scaled in place by scale, then sets srcDst[i] = weight · scaled[i] + srcDst[i]
 * / divisor using the new scaled value. It works eight lanes per step, then finishes with a scalar
 * tail. Null pointers and lengths below 1 are rejected before anything is written.
 */
#include "dsp/primitives/VectorScaleMix.h"

#include "dsp/primitives/detail/PointerAlignment.h"

#include <immintrin.h>

namespace cantorel_avx
{
namespace
{
using cantorel_prim::loadFloat;
using cantorel_prim::storeFloat;

void scaleMix (float* scaled, float scale, float weight, float divisor, float* srcDst, std::int32_t len)
{
    const __m256 s = _mm256_set1_ps (scale), w = _mm256_set1_ps (weight), d = _mm256_set1_ps (divisor);
    std::int32_t i = 0;
    for (; len - i >= 8; i += 8)
    {
        const __m256 a = _mm256_mul_ps (_mm256_loadu_ps (scaled + i), s);
        // In both loops scaled is stored before srcDst is read, so when the two pointers coincide
        // srcDst sees the scaled value.
        _mm256_storeu_ps (scaled + i, a);
        const __m256 q = _mm256_div_ps (_mm256_loadu_ps (srcDst + i), d);
        _mm256_storeu_ps (srcDst + i, _mm256_add_ps (_mm256_mul_ps (w, a), q));
    }
    for (; i < len; ++i)
    {
        const float a = loadFloat (scaled + i) * scale;
        storeFloat (scaled + i, a);
        storeFloat (srcDst + i, weight * a + loadFloat (srcDst + i) / divisor);
    }
}
} // namespace
} // namespace cantorel_avx

PrimStatus vecScaleMix_avx (float* scaled, float scale, float weight, float divisor, float* srcDst, std::int32_t len)
{
    if (scaled == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    cantorel_avx::scaleMix (scaled, scale, weight, divisor, srcDst, len);
    return kPrimOk;
}
