// Exponential, logarithm, complex magnitude and phase of an SSE level: kernels and entries.
// The bodies are the ones every level shares (ExpLnLanes.inl, ComplexLanes.inl); only the
// magnitude's groups of eight are built here from two vectors of four.
//
// No include guard on purpose: included at global scope by a level's .cpp after it defined
// PRIM_LEVEL_NS and PRIM_LEVEL(name) and included ExpLnLanes.inl, ComplexLanes.inl and
// SseLevelCommon.inl inside that namespace. Both SSE levels compile this same text, so they
// agree bit for bit.

namespace PRIM_LEVEL_NS
{
namespace
{
// Sums of squares of eight values (sixteen floats), lane k from the pair at 2k.
inline void magnitudeSums (const float* src, __m128& p0, __m128& p1)
{
    const __m128 v0 = _mm_loadu_ps (src), v1 = _mm_loadu_ps (src + 4);
    const __m128 v2 = _mm_loadu_ps (src + 8), v3 = _mm_loadu_ps (src + 12);
    const __m128 re0 = _mm_shuffle_ps (v0, v1, _MM_SHUFFLE (2, 0, 2, 0));
    const __m128 im0 = _mm_shuffle_ps (v0, v1, _MM_SHUFFLE (3, 1, 3, 1));
    const __m128 re1 = _mm_shuffle_ps (v2, v3, _MM_SHUFFLE (2, 0, 2, 0));
    const __m128 im1 = _mm_shuffle_ps (v2, v3, _MM_SHUFFLE (3, 1, 3, 1));
    p0 = _mm_add_ps (_mm_mul_ps (re0, re0), _mm_mul_ps (im0, im0));
    p1 = _mm_add_ps (_mm_mul_ps (re1, re1), _mm_mul_ps (im1, im1));
}

inline __m128 normalLanes (__m128 p)
{
    return _mm_and_ps (_mm_cmpgt_ps (p, _mm_set1_ps (FLT_MIN)), _mm_cmple_ps (p, _mm_set1_ps (FLT_MAX)));
}

inline __m128 magnitudeEstimate (__m128 p)
{
    const __m128 y = _mm_rsqrt_ps (p);
    const __m128 t = _mm_mul_ps (p, y);
    return _mm_mul_ps (_mm_mul_ps (t, _mm_set1_ps (-0.5f)), _mm_sub_ps (_mm_mul_ps (y, t), _mm_set1_ps (3.0f)));
}

// Eight values: the estimate for all when every sum is normal and finite, else the exact
// path for all (the choice per group keeps the common case free of per-lane branches).
template <bool AlignedDst>
void magnitudeGroup (const float* src, float* dst)
{
    __m128 p0, p1;
    magnitudeSums (src, p0, p1);
    if ((_mm_movemask_ps (normalLanes (p0)) & _mm_movemask_ps (normalLanes (p1))) == 0xF)
    {
        store4<AlignedDst> (dst, magnitudeEstimate (p0));
        store4<AlignedDst> (dst + 4, magnitudeEstimate (p1));
        return;
    }
    alignas (16) float sums[8], out[8];
    _mm_store_ps (sums, p0);
    _mm_store_ps (sums + 4, p1);
    magnitudeExactGroup (src, sums, out);
    std::memcpy (dst, out, sizeof out);
}
} // namespace
} // namespace PRIM_LEVEL_NS

void PRIM_LEVEL (vecExpKernel) (const float* src, float* dst, std::int32_t n)
{
    PRIM_LEVEL_NS::expKernelBody (src, dst, n);
}

std::int64_t PRIM_LEVEL (vecLnKernel) (float* data, std::int64_t n, void* scratch)
{
    if (n <= 0)
        return 0;
    return PRIM_LEVEL_NS::lnKernelBody (data, static_cast<std::int32_t> (n), scratch);
}

void PRIM_LEVEL (vecMagnitudeComplexKernel) (const float* src, float* dst, std::int32_t n)
{
    using namespace PRIM_LEVEL_NS;
    std::int32_t i = 0;
    // One by one up to the destination's 16-byte boundary (address bits 2 and 3).
    const std::int32_t head = std::min (n, headTo16 (dst));
    for (; i < head; ++i)
        st (dst + i, magnitudeOne (ld (src + 2 * i), ld (src + 2 * i + 1)));
    if (aligned16 (dst + i))
        for (; n - i >= 8; i += 8)
            magnitudeGroup<true> (src + 2 * i, dst + i);
    else
        for (; n - i >= 8; i += 8)
            magnitudeGroup<false> (src + 2 * i, dst + i);
    if (n > i)
    {
        // The last one to seven values repeated as whole pairs, so that only they choose the path.
        const std::int32_t count = n - i;
        alignas (16) float s[16];
        alignas (16) float d[8];
        for (std::int32_t k = 0; k < 8; ++k)
        {
            s[2 * k] = ld (src + 2 * (i + k % count));
            s[2 * k + 1] = ld (src + 2 * (i + k % count) + 1);
        }
        magnitudeGroup<true> (s, d);
        std::memcpy (dst + i, d, sizeof (float) * static_cast<std::size_t> (count));
    }
}

void PRIM_LEVEL (vecPhaseComplexKernel) (const float* src, float* dst, std::int32_t n)
{
    PRIM_LEVEL_NS::phaseKernelBody (src, dst, n);
}

PrimStatus PRIM_LEVEL (vecExp) (float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL (vecExpKernel) (srcDst, srcDst, len);
    return kPrimOk;
}

PrimStatus PRIM_LEVEL (vecLn) (float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    return PRIM_LEVEL_NS::lnInChunks (srcDst, len, [] (float* chunk, std::int32_t count, void* scratch) {
        return static_cast<std::int32_t> (PRIM_LEVEL (vecLnKernel) (chunk, count, scratch));
    });
}

PrimStatus PRIM_LEVEL (vecMagnitudeComplex) (const float* src, float* dst, std::int32_t len)
{
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL (vecMagnitudeComplexKernel) (src, dst, len);
    return kPrimOk;
}

PrimStatus PRIM_LEVEL (vecPhaseComplex) (const float* src, float* dst, std::int32_t len)
{
    if (src == nullptr || dst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    PRIM_LEVEL (vecPhaseComplexKernel) (src, dst, len);
    return kPrimOk;
}
