// Entries 0 to 34 and the toolkit's own past them at the SSE levels: adapters that reorder
// the arguments for the signal primitives' SSE4.2 and SSE2/SSE3 entry points and return their
// status. Each level has its own FFT class.
#include "dsp/analysis/TvrfSseLevels.h"

#include "dsp/analysis/CtvrfFFTSSE2.h"
#include "dsp/analysis/CtvrfFFTSSE3.h"
#include "dsp/analysis/CtvrfFFTSSE4.h"
#include "dsp/analysis/TvrfPackedPairs.h"
#include "dsp/analysis/TvrfPortable.h"
#include "dsp/analysis/sse/TvrfKernels_sse.h"
#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorComplex.h"
#include "dsp/primitives/VectorDotProductLags.h"
#include "dsp/primitives/VectorHarmonicProduct.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/VectorScaleMix.h"
#include "dsp/primitives/VectorSinCos.h"
#include "dsp/primitives/VectorSquareToComplex.h"
#include "dsp/primitives/VectorStatistics.h"
#include "dsp/primitives/VectorSumDoubleLanes.h"

#include <cstdint>

namespace
{
// Sizes the block in 64 bits so that n * 4 cannot wrap. It hands tvrfAllocate, whose size is an
// int, only byte counts an int can hold, and asks for 16-byte alignment to match the 128-bit
// vectors the SSE entries load.
float* allocFloats (int n)
{
    const auto bytes = static_cast<std::int64_t> (n) * static_cast<std::int64_t> (sizeof (float));
    // For example, n = 600,000,000 gives 2,400,000,000 bytes, which is above 2,147,483,647, so the
    // caller gets nullptr and no allocation is attempted.
    if (bytes > INT32_MAX)
        return nullptr;
    // The int cast is exact here, since bytes has just been bounded by INT32_MAX.
    return static_cast<float*> (tvrfAllocate (static_cast<int> (bytes), 16));
}

// The entries that both SSE levels share.
int add (float* srcDst, const float* src, int n) { return vecAdd_sse (src, srcDst, n); }
// The unsuffixed _sse primitives take the source before the destination, and a constant before
// both. These adapters only reorder the arguments and pass the primitive's status back unchanged.
int addConstant (float* srcDst, float c, int n) { return vecAddConstant_sse (c, srcDst, n); }
int subtract (float* srcDst, const float* src, int n) { return vecSubtract_sse (src, srcDst, n); }
int multiply (float* srcDst, const float* src, int n) { return vecMultiply_sse (src, srcDst, n); }
// Both factors move ahead of the accumulating destination, in the order they arrive.
int addProduct (float* srcDst, const float* src1, const float* src2, int n) { return vecAddProduct_sse (src1, src2, srcDst, n); }

// One set of adapters per level, over that level's entry points.
#define TVRF_SSE_ADAPTERS(ns, L)                                                                                        \
    namespace ns                                                                                                        \
    {                                                                                                                   \
    int zero (float* dst, int n) { return vecZero_##L (dst, n); }                                                       \
    int maxIndex (const float* src, float* outValue, int* outIndex, int n) { return vecMaxIndex_##L (src, n, outValue, outIndex); } \
    int minIndex (const float* src, float* outValue, int* outIndex, int n) { return vecMinIndex_##L (src, n, outValue, outIndex); } \
    int mean (const float* src, float* outValue, int n) { return vecMean_##L (src, n, outValue, kPrimHintFast); }       \
    int stdDev (const float* src, float* outValue, int n) { return vecStdDev_##L (src, n, outValue, kPrimHintFast); }   \
    int maxElementwise (float* srcDst, const float* src, int n) { return vecMaxElementwise_##L (src, srcDst, n); }      \
    int multiplyConstant (float* srcDst, float c, int n) { return vecMultiplyConstant_##L (c, srcDst, n); }             \
    int divide (float* srcDst, const float* src, int n) { return vecDivide_##L (src, srcDst, n); }                      \
    int abs (float* srcDst, int n) { return vecAbs_##L (srcDst, n); }                                                   \
    int sqrt (float* srcDst, int n) { return vecSqrt_##L (srcDst, n); }                                                 \
    int dotProduct (const float* src1, const float* src2, float* outValue, int n) { return vecDotProduct_##L (src1, src2, n, outValue); } \
    int dotProductLags (const float* src1, const float* src2, float* outValues, int n, int lags, int step1, int step2, int shrink) \
    {                                                                                                                   \
        return vecDotProductLags_##L (src1, src2, n, lags, step1, step2, shrink, outValues);                            \
    }                                                                                                                   \
    int thresholdLess (float* srcDst, float level, float value, int n) { return vecThresholdLess_##L (srcDst, n, level, value); } \
    int thresholdGreater (float* srcDst, float level, float value, int n) { return vecThresholdGreater_##L (srcDst, n, level, value); } \
    int multiplySpectrum (float* srcDst, const float* src, int n) { return vecMultiplyPackedSpectrum_##L (src, srcDst, 2 * n); } \
    int multiplyConjugateSpectrum (float* srcDst, const float* src, int n) { return vecMultiplyConjPackedSpectrum_##L (src, srcDst, 2 * n); } \
    int exp (float* srcDst, int n) { return vecExp_##L (srcDst, n); }                                                   \
    int thresholdLessLn (float* srcDst, float level, float value, int n)                                                \
    {                                                                                                                   \
        vecThresholdLess_##L (srcDst, n, level, value);                                                                 \
        return vecLn_##L (srcDst, n);                                                                                   \
    }                                                                                                                   \
    int magnitudeSpectrum (float* dst, const float* src, int n) { return tvrfpacked::magnitudeSpectrum (&vecMagnitudeComplex_##L, dst, src, n); } \
    int phaseSpectrum (float* dst, const float* src, int n) { return tvrfpacked::phaseSpectrum (&vecPhaseComplex_##L, dst, src, n); } \
    int sinCos (float* sinDst, float* cosDst, const float* src, int n) { return tvrfsse::sinCos (sinDst, cosDst, src, n, &vecSinCosLargeArg_##L); } \
    int scaleMix (float* srcDst, float* scaled, float scale, float weight, float divisor, int n)                        \
    {                                                                                                                   \
        return vecScaleMix_##L (scaled, scale, weight, divisor, srcDst, n);                                             \
    }                                                                                                                   \
    int sumDoubleLanes (const float* src, double* outValue, int n) { return vecSumDoubleLanes_##L (src, n, outValue); } \
    int squareToComplex (float* dst, const float* src, int n) { return vecSquareToComplex_##L (src, dst, n); }         \
    int harmonicProduct (float* dst, const float* s, float offset, int n) { return vecHarmonicProduct_##L (s, offset, dst, n); } \
    int copy (float* dst, const float* src, int n) { return n < 1 || n > INT32_MAX / 4 ? kPrimErrBadLength : vecCopy_##L (src, dst, n * 4); } \
    int sumSquaresAboveDoubleLanes (const float* src, float floor, double floorTerm, double* outValue, int n)           \
    {                                                                                                                   \
        return vecSumSquaresAboveDoubleLanes_##L (src, n, floor, floorTerm, outValue);                                  \
    }                                                                                                                   \
    }

// Expands to namespace sse4 over the _sse4 entry points; the next expansion gives namespace sse2,
// which the SSE3 and SSE2 tables share. A few adapters do more than reorder: the two spectrum
// multiplies pass 2 * n, mean and stdDev add kPrimHintFast, and thresholdLessLn drops the
// threshold's status and returns the log's. Magnitude, phase and sinCos go through shared helpers
// with this level's kernel. copy returns kPrimErrBadLength for n < 1 or n > INT32_MAX / 4 before
// converting floats to bytes, so 536,870,912 floats is refused rather than overflowing n * 4.
TVRF_SSE_ADAPTERS (sse4, sse4)
TVRF_SSE_ADAPTERS (sse2, sse2)
#undef TVRF_SSE_ADAPTERS

#define TVRF_SSE_OPS(ns, fft)                                                                               \
    {                                                                                                       \
        &allocFloats, &tvrfportable::freeAndClear, &ns::zero, &ns::maxIndex, &ns::minIndex, &ns::mean,      \
            &ns::stdDev, &ns::maxElementwise, &add, &addConstant, &subtract, &multiply, &ns::multiplyConstant, \
            &ns::divide, &addProduct, &ns::abs, &ns::exp, &ns::sqrt, &ns::thresholdLessLn,                   \
            &ns::dotProduct, &ns::dotProductLags, &ns::thresholdLess, &ns::thresholdGreater, &tvrfportable::packSpectrum,        \
            &tvrfportable::unpackSpectrum, &tvrfportable::addComplex, &ns::multiplySpectrum,                \
            &tvrfportable::reserved, &ns::phaseSpectrum, &tvrfsse::addProductSpectrum,                      \
            &ns::magnitudeSpectrum, &tvrfsse::conjugateSpectrum, &tvrfsse::wrapPhase,                       \
            &ns::sinCos, &fft::create, &fft::destroy,                                                       \
            &ns::multiplyConjugateSpectrum, &ns::scaleMix, &ns::sumDoubleLanes,                             \
            &ns::sumSquaresAboveDoubleLanes, &ns::copy, &ns::squareToComplex, &ns::harmonicProduct,       \
    }

constexpr TvrfLevelOps kSse4Ops TVRF_SSE_OPS (sse4, CtvrfFFTSSE4);
// Levels 4 and 3 install the same entries; only their FFT classes differ.
constexpr TvrfLevelOps kSse3Ops TVRF_SSE_OPS (sse2, CtvrfFFTSSE3);
// The brace list fills TvrfLevelOps member by member, so the macro's order must match the struct's
// slot order. Two same-typed entries swapped would still compile and install the wrong function.
// Being constexpr, all three tables are constant-initialized, so they can be used even from other
// files' static initializers.
constexpr TvrfLevelOps kSse2Ops TVRF_SSE_OPS (sse2, CtvrfFFTSSE2);
#undef TVRF_SSE_OPS
} // namespace

// Returns the SSE4.2 table for level 5. The table has static storage, so the reference stays valid
// for the whole run and callers may keep it.
const TvrfLevelOps& tvrfSse4Ops() noexcept
{
    return kSse4Ops;
}

// The SSE3 level's table: the sse2 adapters with CtvrfFFTSSE3 as its FFT class.
const TvrfLevelOps& tvrfSse3Ops() noexcept
{
    return kSse3Ops;
}

// The SSE2 level's table, identical to the SSE3 one except for CtvrfFFTSSE2 in the FFT create and
// destroy slots.
const TvrfLevelOps& tvrfSse2Ops() noexcept
{
    return kSse2Ops;
}
