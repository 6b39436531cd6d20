// The SSE2/SSE3 level's names for the level-independent square-root kernels.
#include "dsp/primitives/sse2/SqrtKernels_sse2.h"

#include "dsp/primitives/sse/SqrtFloatKernels.h"
#include "dsp/primitives/sse/SqrtScaledKernels.h"

// Returns the shared kernel's negative-input indicator unchanged.
std::int32_t vecSqrtDoubleKernel_sse2 (const double* src, double* dst, std::int32_t n) { return vecSqrtDouble (src, dst, n); }

// Forwards to the shared kernel; no indicator comes back.
void vecSqrtComplexKernel_sse2 (const float* src, float* dst, std::int32_t n) { vecSqrtComplexFloat (src, dst, n); }

void vecSqrtComplexDoubleKernel_sse2 (const double* src, double* dst, std::int32_t n) { vecSqrtComplexDouble (src, dst, n); }

// s goes through unchanged as the scale, and the shared kernel's indicator is returned.
std::int32_t vecSqrtInt16ScaledKernel_sse2 (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s)
{
    return vecSqrtScaledInt16 (src, dst, n, s);
}

// Unlike the signed form, this returns no indicator.
void vecSqrtUInt16ScaledKernel_sse2 (const std::uint16_t* src, std::uint16_t* dst, std::int32_t n, std::int32_t s)
{
    vecSqrtScaledUint16 (src, dst, n, s);
}

// Narrows int32 input to int16 through the shared scaled kernel and returns its indicator.
std::int32_t vecSqrtInt32ToInt16ScaledKernel_sse2 (const std::int32_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s)
{
    return vecSqrtScaledInt32ToInt16 (src, dst, n, s);
}

// Same as the int32 form, but from int64 input.
std::int32_t vecSqrtInt64ToInt16ScaledKernel_sse2 (const std::int64_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s)
{
    return vecSqrtScaledInt64ToInt16 (src, dst, n, s);
}

void vecSqrtComplexInt16Kernel_sse2 (const std::int16_t* src, std::int16_t* dst, std::int32_t n) { vecSqrtComplexInt16 (src, dst, n); }

// Forwards to the shared scaled complex kernel.
void vecSqrtComplexInt16ScaledKernel_sse2 (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s)
{
    vecSqrtScaledComplexInt16 (src, dst, n, s);
}

// Maps to the ByDivision kernel, not to a separate clamping kernel.
void vecSqrtComplexInt16ScaledClampKernel_sse2 (const std::int16_t* src, std::int16_t* dst, std::int32_t n, std::int32_t s)
{
    vecSqrtScaledComplexInt16ByDivision (src, dst, n, s);
}
