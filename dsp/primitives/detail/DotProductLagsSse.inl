// The dot product at many lags of an SSE level: every lag through the level's own
// dotProduct, inlined here, so each result is bitwise that of vecDotProduct.
//
// No include guard on purpose: included at global scope by a level's Statistics .cpp after
// StatisticsSse.inl, whose dotProduct it calls.

PrimStatus PRIM_LEVEL (vecDotProductLags) (const float* src1, const float* src2, std::int32_t len, std::int32_t lags,
                                           std::int32_t step1, std::int32_t step2, std::int32_t shrink, float* dst)
{
    if (src1 == nullptr || src2 == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (! dotLagLengthsValid (len, lags, shrink))
        return kPrimErrBadLength;
    for (std::int32_t j = 0; j < lags; ++j)
    {
        const std::ptrdiff_t at = j;
        dst[j] = PRIM_LEVEL_NS::dotProduct (src1 + at * step1, src2 + at * step2, len - j * shrink);
    }
    return kPrimOk;
}
