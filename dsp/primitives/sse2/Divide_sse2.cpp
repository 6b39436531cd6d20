// The SSE2/SSE3 level's names for the level-independent division kernels.
#include "dsp/primitives/sse2/DivideKernels_sse2.h"

#include "dsp/primitives/sse/DivideFloatKernels.h"
#include "dsp/primitives/sse/DivideScaledKernels.h"

// Forwards to the level-independent float kernel with the arguments in the same order; its
// zero-divisor indicator is returned unchanged.
std::int32_t vecDivideConstantByVectorKernel_sse2 (const float* src, const float* pC, float* dst, std::int32_t n)
{
    return vecDivideConstantByVector (src, pC, dst, n);
}

// Complex float version; the divisor still comes before the dividend, matching the shared kernel's
// parameter order.
std::int32_t vecDivideComplexKernel_sse2 (const float* divisor, const float* dividend, float* dst, std::int32_t n)
{
    return vecDivideComplexFloat (divisor, dividend, dst, n);
}

// Double elements, with the same body and results as the shared double kernel.
std::int32_t vecDivideDoubleKernel_sse2 (const double* divisor, const double* dividend, double* dst, std::int32_t n)
{
    return vecDivideDouble (divisor, dividend, dst, n);
}

std::int32_t vecDivideComplexDoubleKernel_sse2 (const double* divisor, const double* dividend, double* dst, std::int32_t n)
{
    return vecDivideComplexDouble (divisor, dividend, dst, n);
}

// The scale factor s is passed through untouched for the shared scaled kernel to apply.
std::int32_t vecDivideInt16ScaledKernel_sse2 (const std::int16_t* divisor, const std::int16_t* dividend, std::int16_t* dst, std::int32_t n, std::int32_t s)
{
    return vecDivideScaledInt16 (divisor, dividend, dst, n, s);
}

// Complex int16 scaled division; n and s reach the shared kernel as given.
std::int32_t vecDivideComplexInt16ScaledKernel_sse2 (const std::int16_t* divisor, const std::int16_t* dividend, std::int16_t* dst, std::int32_t n, std::int32_t s)
{
    return vecDivideScaledComplexInt16 (divisor, dividend, dst, n, s);
}

// Mixed widths: int16 divisors, int32 dividends and int16 results, all forwarded.
std::int32_t vecDivideInt32ByInt16ScaledKernel_sse2 (const std::int16_t* divisor, const std::int32_t* dividend, std::int16_t* dst, std::int32_t n, std::int32_t s)
{
    return vecDivideScaledInt32ByInt16 (divisor, dividend, dst, n, s);
}

std::int32_t vecDivideInt32ScaledKernel_sse2 (const std::int32_t* divisor, const std::int32_t* dividend, std::int32_t* dst, std::int32_t n, std::int32_t s)
{
    return vecDivideScaledInt32 (divisor, dividend, dst, n, s);
}

// Only the spelling differs: UInt8 here, Uint8 in the shared header.
std::int32_t vecDivideUInt8ScaledKernel_sse2 (const std::uint8_t* divisor, const std::uint8_t* dividend, std::uint8_t* dst, std::int32_t n, std::int32_t s)
{
    return vecDivideScaledUint8 (divisor, dividend, dst, n, s);
}

// The by-constant kernels return nothing, so there is no indicator to pass on.
void vecDivideByConstantInt16ScaledKernel_sse2 (const std::int16_t* src, std::int16_t c, std::int16_t* dst, std::int32_t n, std::int32_t s)
{
    vecDivideConstantScaledInt16 (src, c, dst, n, s);
}

// The complex constant arrives packed into one 32-bit word and is handed on without unpacking.
void vecDivideByConstantComplexInt16ScaledKernel_sse2 (const std::int16_t* src, std::uint32_t c, std::int16_t* dst, std::int32_t n, std::int32_t s)
{
    vecDivideConstantScaledComplexInt16 (src, c, dst, n, s);
}

void vecDivideByConstantUInt8ScaledKernel_sse2 (const std::uint8_t* src, std::uint8_t c, std::uint8_t* dst, std::int32_t n, std::int32_t s)
{
    vecDivideConstantScaledUint8 (src, c, dst, n, s);
}

// No scale factor here; the int result is the shared kernel's zero-divisor indicator.
std::int32_t vecDivideConstantByVectorUInt16Kernel_sse2 (const std::uint16_t* src, std::uint16_t c, std::uint16_t* dst, std::int32_t n)
{
    return vecDivideConstantByVectorUint16 (src, c, dst, n);
}
