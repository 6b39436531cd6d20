// Scale-and-mix at an SSE level: four values at a time with the plain loop's operations.
//
// No include guard on purpose: included at global scope by a level's .cpp after it defined
// PRIM_LEVEL_NS and PRIM_LEVEL(name) and included SseLevelCommon.inl inside that namespace.

namespace PRIM_LEVEL_NS
{
namespace
{
void scaleMix (float* scaled, float scale, float weight, float divisor, float* srcDst, std::int32_t len)
{
    const __m128 s = _mm_set1_ps (scale), w = _mm_set1_ps (weight), d = _mm_set1_ps (divisor);
    std::int32_t i = 0;
    for (; len - i >= 4; i += 4)
    {
        const __m128 a = _mm_mul_ps (_mm_loadu_ps (scaled + i), s);
        _mm_storeu_ps (scaled + i, a);
        const __m128 q = _mm_div_ps (_mm_loadu_ps (srcDst + i), d);
        _mm_storeu_ps (srcDst + i, _mm_add_ps (_mm_mul_ps (w, a), q));
    }
    for (; i < len; ++i)
    {
        const float a = ld (scaled + i) * scale;
        st (scaled + i, a);
        st (srcDst + i, weight * a + ld (srcDst + i) / divisor);
    }
}
} // namespace
} // namespace PRIM_LEVEL_NS

PrimStatus PRIM_LEVEL (vecScaleMix) (float* scaled, float scale, float weight, float divisor, float* srcDst, std::int32_t len)
{
    if (scaled == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL_NS::scaleMix (scaled, scale, weight, divisor, srcDst, len);
    return kPrimOk;
}
