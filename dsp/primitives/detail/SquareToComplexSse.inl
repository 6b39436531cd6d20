// Squares into complex values with zero imaginary parts at an SSE level, four at a time.
//
// No include guard on purpose: included at global scope by a level's .cpp after it defined
// PRIM_LEVEL_NS and PRIM_LEVEL(name) and included SseLevelCommon.inl inside that namespace.

namespace PRIM_LEVEL_NS
{
namespace
{
void squareToComplex (const float* src, float* dst, std::int32_t len)
{
    const __m128 zero = _mm_setzero_ps();
    std::int32_t i = 0;
    for (; len - i >= 4; i += 4)
    {
        const __m128 x = _mm_loadu_ps (src + i);
        const __m128 squares = _mm_mul_ps (x, x);
        _mm_storeu_ps (dst + 2 * i, _mm_unpacklo_ps (squares, zero));
        _mm_storeu_ps (dst + 2 * i + 4, _mm_unpackhi_ps (squares, zero));
    }
    for (; i < len; ++i)
    {
        const float x = ld (src + i);
        st (dst + 2 * i, x * x);
        st (dst + 2 * i + 1, 0.0f);
    }
}
} // namespace
} // namespace PRIM_LEVEL_NS

PrimStatus PRIM_LEVEL (vecSquareToComplex) (const float* src, float* dst, std::int32_t len)
{
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL_NS::squareToComplex (src, dst, len);
    return kPrimOk;
}
