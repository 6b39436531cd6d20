/*
 * Checked exp and natural log over float arrays: the included lane code is compiled into
 * cantorel_avx, the bare kernels forward to its bodies, and the checked entry points validate
 * first, then call them.
 */
#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/avx/ArithmeticKernels_avx.h"

#include <cstring>
#include <immintrin.h>

namespace cantorel_avx
{
#include "dsp/primitives/detail/ExpLnLanes.inl"
} // namespace cantorel_avx

using namespace cantorel_avx;

void vecExpKernel_avx (const float* src, float* dst, std::int32_t len)
{
    expKernelBody (src, dst, len);
}

std::int32_t vecLnKernel_avx (float* srcDst, std::int32_t len, void* scratch)
{
    return lnKernelBody (srcDst, len, scratch);
}

PrimStatus vecExp_avx (float* srcDst, std::int32_t len)
{
    // A null pointer is reported before the length, so a null pointer with len 0 gives
    // kPrimErrNullPointer.
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    vecExpKernel_avx (srcDst, srcDst, len);
    return kPrimOk;
}

PrimStatus vecLn_avx (float* srcDst, std::int32_t len)
{
    if (srcDst == nullptr)
        return kPrimErrNullPointer;
    if (len < 1)
        return kPrimErrBadLength;
    return lnInChunks (srcDst, len, vecLnKernel_avx);
}
