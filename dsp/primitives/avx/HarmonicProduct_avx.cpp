/*
 * Computes dst[m] = 2 s[m] · (s[2m] + offset)/2 · (s[3m] + offset)/3 for each m, with a harmonic
 * index past the end counting as a zero sample. The index range splits into three phases: both
 * harmonics inside, only the second inside, and neither inside. Each phase has an eight-lane loop
 * and a scalar loop through harmonicProductOne. Example len = 10: m = 0 to 2 read s[3m], m = 3 and
 * 4 read s[2m] only, and m = 5 to 9 read s[m] only.
 */
#include "dsp/primitives/VectorHarmonicProduct.h"

#include "dsp/primitives/detail/PointerAlignment.h"

#include <immintrin.h>

namespace cantorel_avx
{
namespace
{
#include "dsp/primitives/detail/HarmonicProductGather.inl"

using cantorel_prim::loadFloat;
using cantorel_prim::storeFloat;

inline __m256 halves (__m128 low, __m128 high) { return _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1); }

void harmonicProduct (const float* s, float offset, float* dst, std::int32_t len)
{
    // m < len / 3 keeps 3m below len, and m < len / 2 keeps 2m below len.
    const std::int32_t limit3 = len / 3, limit2 = len / 2;
    // Halving by a product gives the quotient's bits, being exact.
    const __m256 two = _mm256_set1_ps (2.0f), half = _mm256_set1_ps (0.5f), three = _mm256_set1_ps (3.0f), lift = _mm256_set1_ps (offset);
    // A missing harmonic is a zero sample, so its factor reduces to offset / 2 or offset / 3,
    // formed once here.
    const __m256 beyond2 = _mm256_set1_ps ((0.0f + offset) / 2.0f), beyond3 = _mm256_set1_ps ((0.0f + offset) / 3.0f);
    std::int32_t m = 0;
    // Both harmonics inside; the block's last read is s[3m + 23].
    for (; m + 8 <= limit3 && 3 * m + 24 <= len; m += 8)
    {
        // everySecond and everyThird each give four lanes; halves joins two of them into eight.
        const __m256 s2 = halves (everySecond (s + 2 * m), everySecond (s + 2 * m + 8));
        const __m256 s3 = halves (everyThird (s + 3 * m), everyThird (s + 3 * m + 12));
        __m256 p = _mm256_mul_ps (two, _mm256_loadu_ps (s + m));
        p = _mm256_mul_ps (p, _mm256_mul_ps (_mm256_add_ps (s2, lift), half));
        p = _mm256_mul_ps (p, _mm256_div_ps (_mm256_add_ps (s3, lift), three));
        _mm256_storeu_ps (dst + m, p);
    }
    for (; m < limit3; ++m)
        storeFloat (dst + m, harmonicProductOne (loadFloat (s + m), loadFloat (s + 2 * m), loadFloat (s + 3 * m), offset));
    // The third harmonic beyond; the block's last read is s[2m + 15].
    for (; m + 8 <= limit2 && 2 * m + 16 <= len; m += 8)
    {
        const __m256 s2 = halves (everySecond (s + 2 * m), everySecond (s + 2 * m + 8));
        __m256 p = _mm256_mul_ps (two, _mm256_loadu_ps (s + m));
        p = _mm256_mul_ps (p, _mm256_mul_ps (_mm256_add_ps (s2, lift), half));
        _mm256_storeu_ps (dst + m, _mm256_mul_ps (p, beyond3));
    }
    for (; m < limit2; ++m)
        storeFloat (dst + m, harmonicProductOne (loadFloat (s + m), loadFloat (s + 2 * m), 0.0f, offset));
    // Both beyond.
    for (; m + 8 <= len; m += 8)
    {
        const __m256 p = _mm256_mul_ps (two, _mm256_loadu_ps (s + m));
        _mm256_storeu_ps (dst + m, _mm256_mul_ps (_mm256_mul_ps (p, beyond2), beyond3));
    }
    for (; m < len; ++m)
        storeFloat (dst + m, harmonicProductOne (loadFloat (s + m), 0.0f, 0.0f, offset));
}
} // namespace
} // namespace cantorel_avx

PrimStatus vecHarmonicProduct_avx (const float* s, float offset, float* dst, std::int32_t len)
{
    if (s == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    cantorel_avx::harmonicProduct (s, offset, dst, len);
    return kPrimOk;
}
