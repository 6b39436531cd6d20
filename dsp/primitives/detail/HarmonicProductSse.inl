// The harmonic product at an SSE level, four values at a time.
//
// No include guard on purpose: included at global scope by a level's .cpp after it defined
// PRIM_LEVEL_NS and PRIM_LEVEL(name) and included SseLevelCommon.inl inside that namespace.

namespace PRIM_LEVEL_NS
{
namespace
{
#include "dsp/primitives/detail/HarmonicProductGather.inl"

void harmonicProduct (const float* s, float offset, float* dst, std::int32_t len)
{
    const std::int32_t limit3 = len / 3, limit2 = len / 2;
    // Halving by a product gives the quotient's bits, being exact.
    const __m128 two = _mm_set1_ps (2.0f), half = _mm_set1_ps (0.5f), three = _mm_set1_ps (3.0f), lift = _mm_set1_ps (offset);
    const __m128 beyond2 = _mm_set1_ps ((0.0f + offset) / 2.0f), beyond3 = _mm_set1_ps ((0.0f + offset) / 3.0f);
    std::int32_t m = 0;
    // Both harmonics inside; the block's last read is s[3m + 11].
    for (; m + 4 <= limit3 && 3 * m + 12 <= len; m += 4)
    {
        __m128 p = _mm_mul_ps (two, _mm_loadu_ps (s + m));
        p = _mm_mul_ps (p, _mm_mul_ps (_mm_add_ps (everySecond (s + 2 * m), lift), half));
        p = _mm_mul_ps (p, _mm_div_ps (_mm_add_ps (everyThird (s + 3 * m), lift), three));
        _mm_storeu_ps (dst + m, p);
    }
    for (; m < limit3; ++m)
        st (dst + m, harmonicProductOne (ld (s + m), ld (s + 2 * m), ld (s + 3 * m), offset));
    // The third harmonic beyond; the block's last read is s[2m + 7].
    for (; m + 4 <= limit2 && 2 * m + 8 <= len; m += 4)
    {
        __m128 p = _mm_mul_ps (two, _mm_loadu_ps (s + m));
        p = _mm_mul_ps (p, _mm_mul_ps (_mm_add_ps (everySecond (s + 2 * m), lift), half));
        _mm_storeu_ps (dst + m, _mm_mul_ps (p, beyond3));
    }
    for (; m < limit2; ++m)
        st (dst + m, harmonicProductOne (ld (s + m), ld (s + 2 * m), 0.0f, offset));
    // Both beyond.
    for (; m + 4 <= len; m += 4)
    {
        const __m128 p = _mm_mul_ps (two, _mm_loadu_ps (s + m));
        _mm_storeu_ps (dst + m, _mm_mul_ps (_mm_mul_ps (p, beyond2), beyond3));
    }
    for (; m < len; ++m)
        st (dst + m, harmonicProductOne (ld (s + m), 0.0f, 0.0f, offset));
}
} // namespace
} // namespace PRIM_LEVEL_NS

PrimStatus PRIM_LEVEL (vecHarmonicProduct) (const float* s, float offset, float* dst, std::int32_t len)
{
    if (s == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL_NS::harmonicProduct (s, offset, dst, len);
    return kPrimOk;
}
