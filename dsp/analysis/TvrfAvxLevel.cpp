// Entries 0 to 34 and the toolkit's own past them at the AVX level: adapters that reorder
// the arguments for the signal primitives' AVX entry points and return their status.
#include "dsp/analysis/TvrfAvxLevel.h"

#include "dsp/analysis/CtvrfFFTAVX.h"
#include "dsp/analysis/TvrfPackedPairs.h"
#include "dsp/analysis/TvrfPortable.h"
#include "dsp/analysis/avx/TvrfKernels_avx.h"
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
// The byte count is formed in 64 bits, so n = 600000000 (2400000000 bytes) returns null instead of
// wrapping. An n below 1 reaches tvrfAllocate with bytes below 1, which also returns null.
float* allocFloats (int n)
{
    const auto bytes = static_cast<std::int64_t> (n) * static_cast<std::int64_t> (sizeof (float));
    if (bytes > INT32_MAX)
        return nullptr;
    return static_cast<float*> (tvrfAllocate (static_cast<int> (bytes), 32));
}

// Each adapter takes the table's argument order, with the destination or in-place buffer first and
// the count last. It passes them in the order the AVX primitive wants and returns the primitive's
// status unchanged.
int zero (float* dst, int n) { return vecZero_avx (dst, n); }
int maxIndex (const float* src, float* outValue, int* outIndex, int n) { return vecMaxIndex_avx (src, n, outValue, outIndex); }
int minIndex (const float* src, float* outValue, int* outIndex, int n) { return vecMinIndex_avx (src, n, outValue, outIndex); }
int mean (const float* src, float* outValue, int n) { return vecMean_avx (src, n, outValue, kPrimHintFast); }
int stdDev (const float* src, float* outValue, int n) { return vecStdDev_avx (src, n, outValue, kPrimHintFast); }
// For the two-buffer arithmetic the primitive takes src before srcDst, the reverse of the table's
// order.
int maxElementwise (float* srcDst, const float* src, int n) { return vecMaxElementwise_avx (src, srcDst, n); }
int add (float* srcDst, const float* src, int n) { return vecAdd_avx (src, srcDst, n); }
int addConstant (float* srcDst, float c, int n) { return vecAddConstant_avx (c, srcDst, n); }
int subtract (float* srcDst, const float* src, int n) { return vecSubtract_avx (src, srcDst, n); }
int multiply (float* srcDst, const float* src, int n) { return vecMultiply_avx (src, srcDst, n); }
int multiplyConstant (float* srcDst, float c, int n) { return vecMultiplyConstant_avx (c, srcDst, n); }
int divide (float* srcDst, const float* src, int n) { return vecDivide_avx (src, srcDst, n); }
int addProduct (float* srcDst, const float* src1, const float* src2, int n) { return vecAddProduct_avx (src1, src2, srcDst, n); }
int abs (float* srcDst, int n) { return vecAbs_avx (srcDst, n); }
int exp (float* srcDst, int n) { return vecExp_avx (srcDst, n); }
int sqrt (float* srcDst, int n) { return vecSqrt_avx (srcDst, n); }
int dotProduct (const float* src1, const float* src2, float* outValue, int n) { return vecDotProduct_avx (src1, src2, n, outValue); }
// Only outValues moves: the primitive wants it last, after shrink, with the other arguments in the
// table's order.
int dotProductLags (const float* src1, const float* src2, float* outValues, int n, int lags, int step1, int step2, int shrink)
{
    return vecDotProductLags_avx (src1, src2, n, lags, step1, step2, shrink, outValues);
}
// The table's n is doubled for the primitive, so n = 512 passes 1024; the conjugate version below
// does the same.
int multiplySpectrum (float* srcDst, const float* src, int n) { return vecMultiplyPackedSpectrum_avx (src, srcDst, 2 * n); }
int multiplyConjugateSpectrum (float* srcDst, const float* src, int n) { return vecMultiplyConjPackedSpectrum_avx (src, srcDst, 2 * n); }
// The source goes first for the primitive, followed by the sine and cosine destinations.
int sinCos (float* sinDst, float* cosDst, const float* src, int n) { return vecSinCos_avx (src, sinDst, cosDst, n); }
int scaleMix (float* srcDst, float* scaled, float scale, float weight, float divisor, int n)
{
    return vecScaleMix_avx (scaled, scale, weight, divisor, srcDst, n);
}
int squareToComplex (float* dst, const float* src, int n) { return vecSquareToComplex_avx (src, dst, n); }
int harmonicProduct (float* dst, const float* s, float offset, int n) { return vecHarmonicProduct_avx (s, offset, dst, n); }
int sumDoubleLanes (const float* src, double* outValue, int n) { return vecSumDoubleLanes_avx (src, n, outValue); }
// With n = 536870912, n * 4 is 2^31, past INT32_MAX; INT32_MAX / 4 is 536870911, so that n is
// refused without calling the primitive.
int copy (float* dst, const float* src, int n)
{
    // The primitive counts bytes: lengths whose byte count would not fit (or is not
    // positive) are refused as it refuses its own, before the product can overflow.
    return n < 1 || n > INT32_MAX / 4 ? kPrimErrBadLength : vecCopy_avx (src, dst, n * 4);
}
// floor and floorTerm pass through unchanged, and the sum comes back as a double through outValue.
int sumSquaresAboveDoubleLanes (const float* src, float floor, double floorTerm, double* outValue, int n)
{
    return vecSumSquaresAboveDoubleLanes_avx (src, n, floor, floorTerm, outValue);
}
int thresholdLess (float* srcDst, float level, float value, int n) { return vecThresholdLess_avx (srcDst, n, level, value); }
int thresholdGreater (float* srcDst, float level, float value, int n) { return vecThresholdGreater_avx (srcDst, n, level, value); }

// The threshold's status is discarded. The value returned is that of the log, which runs in place
// on the thresholded data.
int thresholdLessLn (float* srcDst, float level, float value, int n)
{
    vecThresholdLess_avx (srcDst, n, level, value);
    return vecLn_avx (srcDst, n);
}

// The packed-spectrum layout is handled by the shared tvrfpacked helper, which is given the AVX
// complex-magnitude primitive to apply; phaseSpectrum below does the same with the phase
// primitive.
int magnitudeSpectrum (float* dst, const float* src, int n)
{
    return tvrfpacked::magnitudeSpectrum (&vecMagnitudeComplex_avx, dst, src, n);
}

int phaseSpectrum (float* dst, const float* src, int n)
{
    return tvrfpacked::phaseSpectrum (&vecPhaseComplex_avx, dst, src, n);
}

// Initialisers bind to TvrfLevelOps fields by position, so this order must follow the struct's
// declaration. Slots with no AVX adapter point at the portable or SSE versions, and the FFT slots
// point at CtvrfFFTAVX.
constexpr TvrfLevelOps kAvxOps {
    &allocFloats,
    &tvrfportable::freeAndClear,
    &zero,
    &maxIndex,
    &minIndex,
    &mean,
    &stdDev,
    &maxElementwise,
    &add,
    &addConstant,
    &subtract,
    &multiply,
    &multiplyConstant,
    &divide,
    &addProduct,
    &abs,
    &exp,
    &sqrt,
    &thresholdLessLn,
    &dotProduct,
    &dotProductLags,
    &thresholdLess,
    &thresholdGreater,
    &tvrfportable::packSpectrum,
    &tvrfportable::unpackSpectrum,
    &tvrfportable::addComplex,
    &multiplySpectrum,
    &tvrfportable::reserved,
    &phaseSpectrum,
    &tvrfsse::addProductSpectrum,
    &magnitudeSpectrum,
    &tvrfsse::conjugateSpectrum,
    &tvrfavx::wrapPhase,
    &sinCos,
    &CtvrfFFTAVX::create,
    &CtvrfFFTAVX::destroy,
    &multiplyConjugateSpectrum,
    &scaleMix,
    &sumDoubleLanes,
    &sumSquaresAboveDoubleLanes,
    &copy,
    &squareToComplex,
    &harmonicProduct,
};
} // namespace

// Returns the one constant table; it has static storage, so the reference stays valid for the life
// of the program.
const TvrfLevelOps& tvrfAvxOps() noexcept
{
    return kAvxOps;
}
