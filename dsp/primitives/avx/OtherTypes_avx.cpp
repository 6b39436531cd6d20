/*
 * Binds the AVX logarithm and 16-bit magnitude entry points to the lane bodies included into
 * cantorel_avx, passing the arguments through. Entries that take a float scale dereference it, so
 * it must not be null. Integer scale factors sf become a float multiplier via
 * scaleFactorMultiplier. In-place entries call lnIntBody with the same pointer as source and
 * destination, plus whether the address is element-aligned and how many elements come before the
 * next 16-byte boundary.
 */
#include "dsp/primitives/PrimitiveStatus.h"
#include "dsp/primitives/avx/OtherTypesKernels_avx.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace cantorel_avx
{
#include "dsp/primitives/detail/ExpLnLanes.inl"
#include "dsp/primitives/detail/ComplexLanes.inl"
#include "dsp/primitives/detail/LnOtherTypesLanes.inl"
#include "dsp/primitives/detail/MagnitudeOtherTypesLanes.inl"
} // namespace cantorel_avx

using namespace cantorel_avx;

std::int32_t vecLnDouble_avx (const double* src, double* dst, std::int32_t len)
{
    return lnDoubleBody (src, dst, len);
}

std::int32_t vecLnDoubleToFloat_avx (const double* src, float* dst, std::int32_t len)
{
    return lnDoubleToFloatBody (src, dst, len);
}

std::int32_t vecLnScaledInt32_avx (const std::int32_t* src, std::int32_t* dst, std::int32_t len, const float* scale, void* scratch)
{
    return lnInt32ScaledBody (src, dst, len, *scale, scratch);
}

std::int32_t vecLnScaledInt32InPlace_avx (std::int32_t* srcDst, std::int32_t len, const float* scale, void* scratch)
{
    const auto a = lnAddress (srcDst);
    // Elements up to the 16-byte boundary for 4-byte items: address low bits 8 give (16 - 8) / 4 =
    // 2, and low bits 0 give 0.
    return lnIntBody (srcDst, srcDst, len, *scale, scratch, (a & 3) == 0, static_cast<std::int64_t> (((16 - (a & 15)) & 15) / 4));
}

std::int32_t vecLnScaledInt32ToInt16_avx (const std::int32_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf, void* scratch)
{
    return lnInt32ToInt16ScaledBody (src, dst, len, scaleFactorMultiplier (sf), scratch);
}

std::int32_t vecLnScaledInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf, void* scratch)
{
    return lnInt16ScaledBody (src, dst, len, scaleFactorMultiplier (sf), scratch);
}

std::int32_t vecLnScaledInt16InPlace_avx (std::int16_t* srcDst, std::int32_t len, std::int32_t sf, void* scratch)
{
    const auto a = lnAddress (srcDst);
    // The same count for 2-byte items: low bits 6 give (16 - 6) / 2 = 5.
    return lnIntBody (srcDst, srcDst, len, scaleFactorMultiplier (sf), scratch, (a & 1) == 0,
                      static_cast<std::int64_t> (((16 - (a & 15)) & 15) / 2));
}

void primScaleFactorMultiplier_avx (std::int32_t sf, float* out)
{
    *out = scaleFactorMultiplier (sf);
}

void vecMagnitudeScaledComplexInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf)
{
    magnitudeComplexInt16ScaledBody (src, dst, len, sf);
}

void vecMagnitudeScaledSplitInt16_avx (const std::int16_t* re, const std::int16_t* im, std::int16_t* dst, std::int32_t len,
                                       std::int32_t sf)
{
    magnitudeSplitInt16ScaledBody (re, im, dst, len, sf);
}
