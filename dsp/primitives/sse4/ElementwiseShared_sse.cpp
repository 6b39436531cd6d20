// The element-wise entries and kernels that both SSE levels install: addition and
// multiplication by a constant, vector addition, subtraction, multiplication and multiply-add.
// Compiled with the SSE2/SSE3 flags, since the SSE2/SSE3 level runs them too.
#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/sse4/ArithmeticKernels_sse.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace cantorel_sse
{
namespace
{
#include "dsp/primitives/detail/SseLevelCommon.inl"

// Above this many vector elements the constant forms hint non-temporal access.
constexpr std::int32_t kNonTemporalElements = 262144;

// The plan of the constant forms: all one at a time below 11 elements; steps of 8 with
// unaligned access when srcDst is not 4-byte aligned; otherwise single elements up to the
// 16-byte boundary and aligned steps of 8. Every element is one IEEE operation, so the
// blocking changes no result.
template <std::int32_t PrefetchBytes, typename Vector, typename Scalar>
void constantLoop (float* x, std::int32_t n, Vector vop, Scalar sop)
{
    std::int32_t i = 0;
    if (n >= 11)
    {
        const bool unaligned = ! aligned4 (x);
        if (! unaligned)
            for (const std::int32_t head = headTo16 (x); i < head; ++i)
                st (x + i, sop (ld (x + i)));
        const std::int32_t end = i + ((n - i) & ~7);
        const bool hint = end - i > kNonTemporalElements;
        for (; i < end; i += 8)
        {
            if (hint)
                _mm_prefetch (reinterpret_cast<const char*> (x + i) + PrefetchBytes, _MM_HINT_NTA);
            if (unaligned)
            {
                _mm_storeu_ps (x + i, vop (_mm_loadu_ps (x + i)));
                _mm_storeu_ps (x + i + 4, vop (_mm_loadu_ps (x + i + 4)));
            }
            else
            {
                _mm_store_ps (x + i, vop (_mm_load_ps (x + i)));
                _mm_store_ps (x + i + 4, vop (_mm_load_ps (x + i + 4)));
            }
        }
    }
    for (; i < n; ++i)
        st (x + i, sop (ld (x + i)));
}

// The same plan for srcDst op= src; src is loaded aligned or not by its own alignment and
// prefetched 64 bytes ahead.
template <bool SrcAligned, bool DstAligned, typename Vector>
std::int32_t binarySteps (const float* src, float* x, std::int32_t i, std::int32_t end, Vector vop)
{
    for (; i < end; i += 8)
    {
        _mm_prefetch (reinterpret_cast<const char*> (src + i) + 64, _MM_HINT_T0);
        store4<DstAligned> (x + i, vop (load4<DstAligned> (x + i), load4<SrcAligned> (src + i)));
        store4<DstAligned> (x + i + 4, vop (load4<DstAligned> (x + i + 4), load4<SrcAligned> (src + i + 4)));
    }
    return i;
}

template <typename Vector, typename Scalar>
void binaryLoop (const float* src, float* x, std::int32_t n, Vector vop, Scalar sop)
{
    std::int32_t i = 0;
    if (n >= 11)
    {
        if (! aligned4 (x))
            i = binarySteps<false, false> (src, x, i, n & ~7, vop);
        else
        {
            for (const std::int32_t head = headTo16 (x); i < head; ++i)
                st (x + i, sop (ld (x + i), ld (src + i)));
            const std::int32_t end = i + ((n - i) & ~7);
            if (aligned16 (src + i))
                i = binarySteps<true, true> (src, x, i, end, vop);
            else
                i = binarySteps<false, true> (src, x, i, end, vop);
        }
    }
    for (; i < n; ++i)
        st (x + i, sop (ld (x + i), ld (src + i)));
}

inline float productSum (float a, float b, float x)
{
    const float p = a * b;  // rounded before the sum: no fused multiply-add
    return p + x;
}

template <bool Src2Aligned>
std::int32_t addProductSteps (const float* src1, const float* src2, float* x, std::int32_t i, std::int32_t end)
{
    for (; i < end; i += 8)
        for (std::int32_t k = 0; k < 8; k += 4)
        {
            const __m128 p = _mm_mul_ps (_mm_loadu_ps (src1 + i + k), load4<Src2Aligned> (src2 + i + k));
            _mm_store_ps (x + i + k, _mm_add_ps (p, _mm_load_ps (x + i + k)));
        }
    return i;
}
} // namespace
} // namespace cantorel_sse

using namespace cantorel_sse;

void vecAddConstantKernel_sse (float c, float* srcDst, std::int32_t n)
{
    const __m128 vc = _mm_set1_ps (c);
    constantLoop<32> (srcDst, n, [=] (__m128 v) { return _mm_add_ps (v, vc); }, [=] (float v) { return v + c; });
}

void vecMultiplyConstantKernel_sse (float c, float* srcDst, std::int32_t n)
{
    const __m128 vc = _mm_set1_ps (c);
    constantLoop<64> (srcDst, n, [=] (__m128 v) { return _mm_mul_ps (v, vc); }, [=] (float v) { return v * c; });
}

void vecAddKernel_sse (const float* src, float* srcDst, std::int32_t n)
{
    binaryLoop (src, srcDst, n, [] (__m128 x, __m128 s) { return _mm_add_ps (x, s); }, [] (float x, float s) { return x + s; });
}

void vecSubtractKernel_sse (const float* src, float* srcDst, std::int32_t n)
{
    binaryLoop (src, srcDst, n, [] (__m128 x, __m128 s) { return _mm_sub_ps (x, s); }, [] (float x, float s) { return x - s; });
}

void vecMultiplyKernel_sse (const float* src, float* srcDst, std::int32_t n)
{
    binaryLoop (src, srcDst, n, [] (__m128 x, __m128 s) { return _mm_mul_ps (x, s); }, [] (float x, float s) { return x * s; });
}

PrimStatus vecAddConstant_sse (float c, float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    if (c == 0.0f)
        return kPrimOk;  // no addition at all: -0.0 elements stay -0.0
    vecAddConstantKernel_sse (c, srcDst, len);
    return kPrimOk;
}

PrimStatus vecAdd_sse (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecAddKernel_sse (src, srcDst, len);
    return kPrimOk;
}

PrimStatus vecSubtract_sse (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecSubtractKernel_sse (src, srcDst, len);
    return kPrimOk;
}

PrimStatus vecMultiply_sse (const float* src, float* srcDst, std::int32_t len)
{
    if (src == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecMultiplyKernel_sse (src, srcDst, len);
    return kPrimOk;
}

PrimStatus vecAddProduct_sse (const float* src1, const float* src2, float* srcDst, std::int32_t len)
{
    if (src1 == nullptr || src2 == nullptr || srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    std::int32_t i = 0;
    if (aligned4 (srcDst))
    {
        const std::int32_t peel = headTo16 (srcDst);
        if (len >= peel + 8)
        {
            for (; i < peel; ++i)
                st (srcDst + i, productSum (ld (src1 + i), ld (src2 + i), ld (srcDst + i)));
            const std::int32_t end = len - ((len - peel) % 8);
            if (aligned16 (src2 + i))
                i = addProductSteps<true> (src1, src2, srcDst, i, end);
            else
                i = addProductSteps<false> (src1, src2, srcDst, i, end);
        }
    }
    for (; i < len; ++i)
        st (srcDst + i, productSum (ld (src1 + i), ld (src2 + i), ld (srcDst + i)));
    return kPrimOk;
}
