// The threshold kernels of the AVX level. The bodies are those of the SSE levels, compiled
// here with the AVX flags (16-byte VEX operations: AVX has no 32-byte integer instructions),
// so that the levels agree bit for bit.
#include "dsp/primitives/avx/ThresholdKernels_avx.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace cantorel_avx_threshold
{
namespace
{
#include "dsp/primitives/detail/ThresholdLanes.inl"

// ComplexFloatSteps holds no state: its static members forward to the thr complex-float helpers so
// that scaleComplexFloat can take them as one template argument.
struct ComplexFloatSteps
{
    // The greater and less tests share one helper and differ only in its last argument: true for
    // greater, false for less.
    static int testGreater (__m128 lo, __m128 hi, __m128 l2, __m128* m) { return thr::complexFloatTest (lo, hi, l2, m, true); }
    static int testLess (__m128 lo, __m128 hi, __m128 l2, __m128* m) { return thr::complexFloatTest (lo, hi, l2, m, false); }
    // The lane registers are passed by pointer, so the helper changes the caller's lo and hi in
    // place; zeroLanes hands back the helper's int result, while core returns nothing.
    static int zeroLanes (__m128* lo, __m128* hi, __m128 m, int fail, float level) { return thr::complexFloatZeroLanes (lo, hi, m, fail, level); }
    static void core (__m128* lo, __m128* hi, __m128 m, int fail, float level) { thr::complexFloatCore (lo, hi, m, fail, level); }
};
} // namespace
} // namespace cantorel_avx_threshold

using namespace cantorel_avx_threshold;

void vecThresholdLevelInt16_avx (std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t selector)
{
    // The selector becomes a bool here, so any non-zero value, such as -1 or 2, picks the same
    // direction as 1.
    thr::toLevelInt16 (level, src, dst, len, selector != 0);
}

// A NaN element becomes the level.
void vecThresholdLevelDouble_avx (const double* pLevel, const double* src, double* dst, std::int32_t len, std::int32_t selector)
{
    // The level is dereferenced once, before the kernel writes any element.
    thr::toLevelDouble (*pLevel, src, dst, len, selector != 0);
}

void vecThresholdLevelDoubleInPlace_avx (const double* pLevel, double* srcDst, std::int32_t len, std::int32_t selector)
{
    // The in-place form runs the same kernel as the copying one, with src and dst given the same
    // pointer.
    thr::toLevelDouble (*pLevel, srcDst, srcDst, len, selector != 0);
}

// The in-place forms store only what changes.
void vecThresholdLevelLessInt32InPlace_avx (std::int32_t* srcDst, std::int32_t len, std::int32_t level)
{
    // The in-place and copying wrappers of each pair differ only in this last flag: true in place,
    // false when writing to a separate dst.
    thr::lessToLevelInt32 (srcDst, srcDst, len, level, true);
}

void vecThresholdLevelLessInt32_avx (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level)
{
    thr::lessToLevelInt32 (src, dst, len, level, false);
}

void vecThresholdLevelGreaterInt32InPlace_avx (std::int32_t* srcDst, std::int32_t len, std::int32_t level)
{
    // This is the same true/false split as the less pair, on the greater kernel.
    thr::greaterToLevelInt32 (srcDst, srcDst, len, level, true);
}

void vecThresholdLevelGreaterInt32_avx (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level)
{
    thr::greaterToLevelInt32 (src, dst, len, level, false);
}

void vecThresholdLessInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, std::int32_t value)
{
    // Less and greater share valueInt16: false is less, true is greater. Level and value go
    // through as whole int32 arguments.
    thr::valueInt16 (src, dst, len, level, value, false);
}

void vecThresholdGreaterInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, std::int32_t value)
{
    thr::valueInt16 (src, dst, len, level, value, true);
}

void vecThresholdLessDouble_avx (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue)
{
    // Level and value are read once through their pointers. The false and true flags pick less or
    // greater, as in the int16 form.
    thr::valueDouble (src, dst, len, *pLevel, *pValue, false);
}

void vecThresholdGreaterDouble_avx (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueDouble (src, dst, len, *pLevel, *pValue, true);
}

void vecThresholdLessDoubleInPlace_avx (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue)
{
    // In place, src and dst are the same array.
    thr::valueDouble (srcDst, srcDst, len, *pLevel, *pValue, false);
}

void vecThresholdGreaterDoubleInPlace_avx (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueDouble (srcDst, srcDst, len, *pLevel, *pValue, true);
}

void vecThresholdLessGreaterInPlace_avx (float* srcDst, std::int32_t len, const float* pLevelLess, const float* pValueLess, const float* pLevelGreater,
                                         const float* pValueGreater)
{
    // The four scalars are read once and passed in a fixed order: lower level, lower value, upper
    // level, upper value.
    thr::twoSidedFloat (srcDst, srcDst, len, *pLevelLess, *pValueLess, *pLevelGreater, *pValueGreater);
}

void vecThresholdLessGreater_avx (const float* src, float* dst, std::int32_t len, const float* pLevelLess, const float* pValueLess,
                                  const float* pLevelGreater, const float* pValueGreater)
{
    thr::twoSidedFloat (src, dst, len, *pLevelLess, *pValueLess, *pLevelGreater, *pValueGreater);
}

void vecThresholdLessGreaterDoubleInPlace_avx (double* srcDst, std::int32_t len, const double* pLevelLess, const double* pValueLess,
                                               const double* pLevelGreater, const double* pValueGreater)
{
    // The double kernel takes no in-place flag, so in place differs from copying only in that src
    // and dst are equal.
    thr::twoSidedDouble (srcDst, srcDst, len, *pLevelLess, *pValueLess, *pLevelGreater, *pValueGreater);
}

void vecThresholdLessGreaterDouble_avx (const double* src, double* dst, std::int32_t len, const double* pLevelLess, const double* pValueLess,
                                        const double* pLevelGreater, const double* pValueGreater)
{
    thr::twoSidedDouble (src, dst, len, *pLevelLess, *pValueLess, *pLevelGreater, *pValueGreater);
}

void vecThresholdLessGreaterInt16InPlace_avx (std::int16_t* srcDst, std::int32_t len, std::int32_t levelLess, std::int32_t valueLess,
                                              std::int32_t levelGreater, std::int32_t valueGreater)
{
    // Like the float and double forms, the int16 two-sided kernel has no in-place flag.
    thr::twoSidedInt16 (srcDst, srcDst, len, levelLess, valueLess, levelGreater, valueGreater);
}

void vecThresholdLessGreaterInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t levelLess, std::int32_t valueLess,
                                       std::int32_t levelGreater, std::int32_t valueGreater)
{
    thr::twoSidedInt16 (src, dst, len, levelLess, valueLess, levelGreater, valueGreater);
}

void vecThresholdLessGreaterInt32InPlace_avx (std::int32_t* srcDst, std::int32_t len, std::int32_t levelLess, std::int32_t valueLess,
                                              std::int32_t levelGreater, std::int32_t valueGreater)
{
    // Only the int32 two-sided kernel takes an in-place flag: true here and false in the copying
    // form below.
    thr::twoSidedInt32 (srcDst, srcDst, len, levelLess, valueLess, levelGreater, valueGreater, true);
}

void vecThresholdLessGreaterInt32_avx (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t levelLess, std::int32_t valueLess,
                                       std::int32_t levelGreater, std::int32_t valueGreater)
{
    thr::twoSidedInt32 (src, dst, len, levelLess, valueLess, levelGreater, valueGreater, false);
}

void vecThresholdLessAbs_avx (const float* src, float* dst, std::int32_t len, const float* pLevel)
{
    // The level is read once through pLevel; the float and double magnitude kernels take only the
    // level.
    thr::lessAbsFloat (src, dst, len, *pLevel);
}

void vecThresholdLessAbsDouble_avx (const double* src, double* dst, std::int32_t len, const double* pLevel)
{
    thr::lessAbsDouble (src, dst, len, *pLevel);
}

// A level of 0 leaves the data as they are (the saturating form alone would zero them).
void vecThresholdLessAbsInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level)
{
    thr::lessAbsInt16 (src, dst, len, level);
}

void vecThresholdGreaterAbsInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level)
{
    // Less and greater magnitude kernels are separate functions, not one function with a flag; the
    // level stays an int32 argument.
    thr::greaterAbsInt16 (src, dst, len, level);
}

void vecThresholdLessAbsInt32_avx (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level)
{
    thr::lessAbsInt32 (src, dst, len, level);
}

void vecThresholdGreaterAbsInt32_avx (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level)
{
    thr::greaterAbsInt32 (src, dst, len, level);
}

//==============================================================================================
// Complex data

void vecThresholdLevelComplexInt16_avx (std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t selector)
{
    // The int16 scaler receives two repair helpers as function arguments, in addition to the
    // level, the arrays and the selector made into a bool.
    thr::scaleComplexInt16 (level, src, dst, len, selector != 0, thr::complexInt16RepairPair, thr::complexInt16RepairLane);
}

void vecThresholdLevelComplexFloatInPlace_avx (const float* pLevel, float* srcDst, std::int32_t len, std::int32_t selector)
{
    // Only selector == 1 picks greater here. With a selector of 2, this float form takes the less
    // path, while the int16 and double forms take greater.
    thr::scaleComplexFloat<ComplexFloatSteps> (*pLevel, srcDst, srcDst, len, selector == 1, true);
}

void vecThresholdLevelComplexFloat_avx (const float* pLevel, const float* src, float* dst, std::int32_t len, std::int32_t selector)
{
    // The copying form passes false where the in-place form passes true.
    thr::scaleComplexFloat<ComplexFloatSteps> (*pLevel, src, dst, len, selector == 1, false);
}

// An element whose squared magnitude overflows is scaled by its true magnitude, not by
// sqrt (level² / inf) = 0.
void vecThresholdLevelComplexDouble_avx (const double* pLevel, const double* src, double* dst, std::int32_t len, std::int32_t selector)
{
    thr::scaleComplexDouble (*pLevel, src, dst, len, selector != 0);
}

void vecThresholdLessComplexInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, const std::int16_t* pValue)
{
    // Unlike the level, the complex value is passed as a pointer and is not dereferenced here.
    thr::valueComplexInt16 (src, dst, len, level, pValue, false);
}

void vecThresholdGreaterComplexInt16_avx (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, const std::int16_t* pValue)
{
    thr::valueComplexInt16 (src, dst, len, level, pValue, true);
}

void vecThresholdLessComplexFloat_avx (const float* src, float* dst, std::int32_t len, const float* pLevel, const float* pValue)
{
    // The level is dereferenced, while pValue goes through unread; the last flag picks greater
    // (true) or less (false).
    thr::valueComplexFloat (src, dst, len, *pLevel, pValue, false);
}

void vecThresholdGreaterComplexFloat_avx (const float* src, float* dst, std::int32_t len, const float* pLevel, const float* pValue)
{
    thr::valueComplexFloat (src, dst, len, *pLevel, pValue, true);
}

// The in-place forms write only the elements they replace.
void vecThresholdLessComplexDoubleInPlace_avx (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue)
{
    // Two flags follow pValue: direction (false less, true greater), then in place (true here,
    // false in the copying forms).
    thr::valueComplexDouble (srcDst, srcDst, len, *pLevel, pValue, false, true);
}

void vecThresholdGreaterComplexDoubleInPlace_avx (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueComplexDouble (srcDst, srcDst, len, *pLevel, pValue, true, true);
}

void vecThresholdLessComplexDouble_avx (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueComplexDouble (src, dst, len, *pLevel, pValue, false, false);
}

void vecThresholdGreaterComplexDouble_avx (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueComplexDouble (src, dst, len, *pLevel, pValue, true, false);
}
