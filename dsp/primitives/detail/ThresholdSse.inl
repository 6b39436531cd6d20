// The threshold kernels of an SSE level under their level's names.
//
// No include guard on purpose: included at global scope by a level's .cpp after it defined
// PRIM_LEVEL_NS and PRIM_LEVEL(name), included its kernel header and ThresholdLanes.inl
// inside that namespace.

using namespace PRIM_LEVEL_NS;

//==============================================================================================
// Real data

void PRIM_LEVEL (vecThresholdToLevelInt16Kernel) (std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t direction)
{
    thr::toLevelInt16 (level, src, dst, len, direction != 0);
}

void PRIM_LEVEL (vecThresholdToLevelDoubleKernel) (const double* pLevel, const double* src, double* dst, std::int32_t len, std::int32_t direction)
{
    thr::toLevelDouble (*pLevel, src, dst, len, direction != 0);
}

void PRIM_LEVEL (vecThresholdToLevelDoubleInPlaceKernel) (const double* pLevel, double* srcDst, std::int32_t len, std::int32_t direction)
{
    thr::toLevelDouble (*pLevel, srcDst, srcDst, len, direction != 0);
}

void PRIM_LEVEL (vecThresholdLessToLevelInt32Kernel) (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level)
{
    thr::lessToLevelInt32 (src, dst, len, level, false);
}

void PRIM_LEVEL (vecThresholdLessToLevelInt32InPlaceKernel) (std::int32_t* srcDst, std::int32_t len, std::int32_t level)
{
    thr::lessToLevelInt32 (srcDst, srcDst, len, level, true);
}

void PRIM_LEVEL (vecThresholdGreaterToLevelInt32Kernel) (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level)
{
    thr::greaterToLevelInt32 (src, dst, len, level, false);
}

void PRIM_LEVEL (vecThresholdGreaterToLevelInt32InPlaceKernel) (std::int32_t* srcDst, std::int32_t len, std::int32_t level)
{
    thr::greaterToLevelInt32 (srcDst, srcDst, len, level, true);
}

void PRIM_LEVEL (vecThresholdGreaterAbsInt16Kernel) (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level)
{
    thr::greaterAbsInt16 (src, dst, len, level);
}

void PRIM_LEVEL (vecThresholdGreaterAbsInt32Kernel) (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level)
{
    thr::greaterAbsInt32 (src, dst, len, level);
}

void PRIM_LEVEL (vecThresholdGreaterAbsFloatKernel) (const float* src, float* dst, std::int32_t len, const float* pLevel)
{
    thr::greaterAbsFloat (src, dst, len, *pLevel);
}

void PRIM_LEVEL (vecThresholdGreaterAbsDoubleKernel) (const double* src, double* dst, std::int32_t len, const double* pLevel)
{
    thr::greaterAbsDouble (src, dst, len, *pLevel);
}

void PRIM_LEVEL (vecThresholdLessAbsInt16Kernel) (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level)
{
    thr::lessAbsInt16 (src, dst, len, level);
}

void PRIM_LEVEL (vecThresholdLessAbsInt32Kernel) (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t level)
{
    thr::lessAbsInt32 (src, dst, len, level);
}

void PRIM_LEVEL (vecThresholdLessAbsFloatKernel) (const float* src, float* dst, std::int32_t len, const float* pLevel)
{
    thr::lessAbsFloat (src, dst, len, *pLevel);
}

void PRIM_LEVEL (vecThresholdLessAbsDoubleKernel) (const double* src, double* dst, std::int32_t len, const double* pLevel)
{
    thr::lessAbsDouble (src, dst, len, *pLevel);
}

void PRIM_LEVEL (vecThresholdLessValueDoubleKernel) (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueDouble (src, dst, len, *pLevel, *pValue, false);
}

void PRIM_LEVEL (vecThresholdGreaterValueDoubleKernel) (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueDouble (src, dst, len, *pLevel, *pValue, true);
}

void PRIM_LEVEL (vecThresholdLessValueDoubleInPlaceKernel) (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueDouble (srcDst, srcDst, len, *pLevel, *pValue, false);
}

void PRIM_LEVEL (vecThresholdGreaterValueDoubleInPlaceKernel) (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueDouble (srcDst, srcDst, len, *pLevel, *pValue, true);
}

void PRIM_LEVEL (vecThresholdLessValueInt16Kernel) (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, std::int32_t value)
{
    thr::valueInt16 (src, dst, len, level, value, false);
}

void PRIM_LEVEL (vecThresholdGreaterValueInt16Kernel) (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, std::int32_t value)
{
    thr::valueInt16 (src, dst, len, level, value, true);
}

void PRIM_LEVEL (vecThresholdLessGreaterValueFloatKernel) (const float* src, float* dst, std::int32_t len, const float* pLevelLess, const float* pValueLess,
                                                           const float* pLevelGreater, const float* pValueGreater)
{
    thr::twoSidedFloat (src, dst, len, *pLevelLess, *pValueLess, *pLevelGreater, *pValueGreater);
}

void PRIM_LEVEL (vecThresholdLessGreaterValueFloatInPlaceKernel) (float* srcDst, std::int32_t len, const float* pLevelLess, const float* pValueLess,
                                                                  const float* pLevelGreater, const float* pValueGreater)
{
    thr::twoSidedFloat (srcDst, srcDst, len, *pLevelLess, *pValueLess, *pLevelGreater, *pValueGreater);
}

void PRIM_LEVEL (vecThresholdLessGreaterValueDoubleKernel) (const double* src, double* dst, std::int32_t len, const double* pLevelLess, const double* pValueLess,
                                                            const double* pLevelGreater, const double* pValueGreater)
{
    thr::twoSidedDouble (src, dst, len, *pLevelLess, *pValueLess, *pLevelGreater, *pValueGreater);
}

void PRIM_LEVEL (vecThresholdLessGreaterValueDoubleInPlaceKernel) (double* srcDst, std::int32_t len, const double* pLevelLess, const double* pValueLess,
                                                                   const double* pLevelGreater, const double* pValueGreater)
{
    thr::twoSidedDouble (srcDst, srcDst, len, *pLevelLess, *pValueLess, *pLevelGreater, *pValueGreater);
}

void PRIM_LEVEL (vecThresholdLessGreaterValueInt16Kernel) (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t levelLess,
                                                           std::int32_t valueLess, std::int32_t levelGreater, std::int32_t valueGreater)
{
    thr::twoSidedInt16 (src, dst, len, levelLess, valueLess, levelGreater, valueGreater);
}

void PRIM_LEVEL (vecThresholdLessGreaterValueInt16InPlaceKernel) (std::int16_t* srcDst, std::int32_t len, std::int32_t levelLess, std::int32_t valueLess,
                                                                  std::int32_t levelGreater, std::int32_t valueGreater)
{
    thr::twoSidedInt16 (srcDst, srcDst, len, levelLess, valueLess, levelGreater, valueGreater);
}

void PRIM_LEVEL (vecThresholdLessGreaterValueInt32Kernel) (const std::int32_t* src, std::int32_t* dst, std::int32_t len, std::int32_t levelLess,
                                                           std::int32_t valueLess, std::int32_t levelGreater, std::int32_t valueGreater)
{
    thr::twoSidedInt32 (src, dst, len, levelLess, valueLess, levelGreater, valueGreater, false);
}

void PRIM_LEVEL (vecThresholdLessGreaterValueInt32InPlaceKernel) (std::int32_t* srcDst, std::int32_t len, std::int32_t levelLess, std::int32_t valueLess,
                                                                  std::int32_t levelGreater, std::int32_t valueGreater)
{
    thr::twoSidedInt32 (srcDst, srcDst, len, levelLess, valueLess, levelGreater, valueGreater, true);
}

//==============================================================================================
// Complex data

__m128i PRIM_LEVEL (vecThresholdToLevelComplexInt16PairCore) (__m128i pair, __m128i m, double levelSquared, double bias)
{
    return thr::complexInt16RepairPair (pair, m, levelSquared, bias);
}

std::uint32_t PRIM_LEVEL (vecThresholdToLevelComplexInt16LaneCore) (std::uint32_t element, std::uint32_t m, double levelSquared, double bias)
{
    return thr::complexInt16RepairLane (element, m, levelSquared, bias);
}

void PRIM_LEVEL (vecThresholdToLevelComplexInt16Kernel) (std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t direction)
{
    thr::scaleComplexInt16 (level, src, dst, len, direction != 0, PRIM_LEVEL (vecThresholdToLevelComplexInt16PairCore),
                            PRIM_LEVEL (vecThresholdToLevelComplexInt16LaneCore));
}

void PRIM_LEVEL (vecThresholdToLevelComplexDoubleKernel) (const double* pLevel, const double* src, double* dst, std::int32_t len, std::int32_t direction)
{
    thr::scaleComplexDouble (*pLevel, src, dst, len, direction != 0);
}

int PRIM_LEVEL (vecThresholdToLevelComplexFloatTestGreater) (__m128 lo, __m128 hi, __m128 levelSquared, __m128* m)
{
    return thr::complexFloatTest (lo, hi, levelSquared, m, true);
}

int PRIM_LEVEL (vecThresholdToLevelComplexFloatTestLess) (__m128 lo, __m128 hi, __m128 levelSquared, __m128* m)
{
    return thr::complexFloatTest (lo, hi, levelSquared, m, false);
}

int PRIM_LEVEL (vecThresholdToLevelComplexFloatZeroLanes) (__m128* lo, __m128* hi, __m128 m, int fail, float level)
{
    return thr::complexFloatZeroLanes (lo, hi, m, fail, level);
}

void PRIM_LEVEL (vecThresholdToLevelComplexFloatCore) (__m128* lo, __m128* hi, __m128 m, int fail, float level)
{
    thr::complexFloatCore (lo, hi, m, fail, level);
}

namespace PRIM_LEVEL_NS
{
namespace
{
struct ComplexFloatSteps
{
    static int testGreater (__m128 lo, __m128 hi, __m128 l2, __m128* m) { return PRIM_LEVEL (vecThresholdToLevelComplexFloatTestGreater) (lo, hi, l2, m); }
    static int testLess (__m128 lo, __m128 hi, __m128 l2, __m128* m) { return PRIM_LEVEL (vecThresholdToLevelComplexFloatTestLess) (lo, hi, l2, m); }
    static int zeroLanes (__m128* lo, __m128* hi, __m128 m, int fail, float level)
    {
        return PRIM_LEVEL (vecThresholdToLevelComplexFloatZeroLanes) (lo, hi, m, fail, level);
    }
    static void core (__m128* lo, __m128* hi, __m128 m, int fail, float level) { PRIM_LEVEL (vecThresholdToLevelComplexFloatCore) (lo, hi, m, fail, level); }
};
} // namespace
} // namespace PRIM_LEVEL_NS

void PRIM_LEVEL (vecThresholdToLevelComplexFloatKernel) (const float* pLevel, const float* src, float* dst, std::int32_t len, std::int32_t direction)
{
    thr::scaleComplexFloat<ComplexFloatSteps> (*pLevel, src, dst, len, direction == 1, false);
}

void PRIM_LEVEL (vecThresholdToLevelComplexFloatInPlaceKernel) (const float* pLevel, float* srcDst, std::int32_t len, std::int32_t direction)
{
    thr::scaleComplexFloat<ComplexFloatSteps> (*pLevel, srcDst, srcDst, len, direction == 1, true);
}

void PRIM_LEVEL (vecThresholdLessValueComplexInt16Kernel) (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, const std::int16_t* pValue)
{
    thr::valueComplexInt16 (src, dst, len, level, pValue, false);
}

void PRIM_LEVEL (vecThresholdGreaterValueComplexInt16Kernel) (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t level, const std::int16_t* pValue)
{
    thr::valueComplexInt16 (src, dst, len, level, pValue, true);
}

void PRIM_LEVEL (vecThresholdLessValueComplexFloatKernel) (const float* src, float* dst, std::int32_t len, const float* pLevel, const float* pValue)
{
    thr::valueComplexFloat (src, dst, len, *pLevel, pValue, false);
}

void PRIM_LEVEL (vecThresholdGreaterValueComplexFloatKernel) (const float* src, float* dst, std::int32_t len, const float* pLevel, const float* pValue)
{
    thr::valueComplexFloat (src, dst, len, *pLevel, pValue, true);
}

void PRIM_LEVEL (vecThresholdLessValueComplexDoubleKernel) (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueComplexDouble (src, dst, len, *pLevel, pValue, false, false);
}

void PRIM_LEVEL (vecThresholdGreaterValueComplexDoubleKernel) (const double* src, double* dst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueComplexDouble (src, dst, len, *pLevel, pValue, true, false);
}

void PRIM_LEVEL (vecThresholdLessValueComplexDoubleInPlaceKernel) (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueComplexDouble (srcDst, srcDst, len, *pLevel, pValue, false, true);
}

void PRIM_LEVEL (vecThresholdGreaterValueComplexDoubleInPlaceKernel) (double* srcDst, std::int32_t len, const double* pLevel, const double* pValue)
{
    thr::valueComplexDouble (srcDst, srcDst, len, *pLevel, pValue, true, true);
}
