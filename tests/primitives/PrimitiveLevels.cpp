/*
 * Builds the fixed table of processor levels that the primitive tests loop over, and picks which
 * of those levels a run covers. allLevels keeps its rows in a function-local static, so they are
 * built once on first use and the pointers that levelsToRun returns stay valid until the program
 * ends. levelNamed finds a row by name and aborts when no row matches. levelsToRun reads
 * CANTOREL_PRIM_LEVELS. When it is unset or empty, the run gets each level whose check passes on
 * this processor. Otherwise each name in the comma-separated list is looked up, and an unknown or
 * unrunnable name records a gtest failure without stopping the run.
 */
#include "primitives/PrimitiveLevels.h"

#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorComplex.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/VectorStatistics.h"
#include "dsp/primitives/avx/ArithmeticKernels_avx.h"
#include "dsp/primitives/sse2/ArithmeticKernels_sse2.h"
#include "dsp/primitives/sse4/ArithmeticKernels_sse4.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace primtest
{
namespace
{
// What each level's code needs: AVX; SSE4.1 (the SSE4.2 level uses nothing newer); SSE3.
bool hasAvx() { return __builtin_cpu_supports ("avx"); }
bool hasSse41() { return __builtin_cpu_supports ("sse4.1"); }
bool hasSse3() { return __builtin_cpu_supports ("sse3"); }
} // namespace

const std::vector<PrimLevel>& allLevels()
{
    // Rows run avx, sse4, sse2. The sse4 and sse2 rows share the _sse add, subtract, multiply,
    // addProduct and addConstant entry points, so those five run twice under two names. In
    // zeroByZeroBits the avx row carries a different pattern from the two SSE rows, which share
    // theirs.
    static const std::vector<PrimLevel> levels {
        { "avx", hasAvx, 0x7FBFFFFFu, vecZero_avx, vecAdd_avx, vecSubtract_avx, vecMultiply_avx, vecAddProduct_avx,
          vecAddConstant_avx, vecMultiplyConstant_avx, vecAbs_avx, vecThresholdGreater_avx, vecThresholdLess_avx,
          vecThresholdLessKernel_avx, vecMaxElementwise_avx, vecDivide_avx, vecDivideKernel_avx, vecSqrt_avx, vecSqrtCore_avx,
          vecExp_avx, vecLn_avx, vecMean_avx, vecStdDev_avx, vecMaxIndex_avx, vecMinIndex_avx, vecMaxValue_avx, vecMinValue_avx,
          vecDotProduct_avx, vecMultiplyPackedSpectrum_avx },
        { "sse4", hasSse41, 0x7FC00000u, vecZero_sse4, vecAdd_sse, vecSubtract_sse, vecMultiply_sse, vecAddProduct_sse,
          vecAddConstant_sse, vecMultiplyConstant_sse4, vecAbs_sse4, vecThresholdGreater_sse4, vecThresholdLess_sse4,
          vecThresholdLessKernel_sse4, vecMaxElementwise_sse4, vecDivide_sse4, vecDivideKernel_sse4, vecSqrt_sse4,
          vecSqrtCore_sse4, vecExp_sse4, vecLn_sse4, vecMean_sse4, vecStdDev_sse4, vecMaxIndex_sse4, vecMinIndex_sse4,
          vecMaxValue_sse4, vecMinValue_sse4, vecDotProduct_sse4, vecMultiplyPackedSpectrum_sse4 },
        { "sse2", hasSse3, 0x7FC00000u, vecZero_sse2, vecAdd_sse, vecSubtract_sse, vecMultiply_sse, vecAddProduct_sse,
          vecAddConstant_sse, vecMultiplyConstant_sse2, vecAbs_sse2, vecThresholdGreater_sse2, vecThresholdLess_sse2,
          vecThresholdLessKernel_sse2, vecMaxElementwise_sse2, vecDivide_sse2, vecDivideKernel_sse2, vecSqrt_sse2,
          vecSqrtCore_sse2, vecExp_sse2, vecLn_sse2, vecMean_sse2, vecStdDev_sse2, vecMaxIndex_sse2, vecMinIndex_sse2,
          vecMaxValue_sse2, vecMinValue_sse2, vecDotProduct_sse2, vecMultiplyPackedSpectrum_sse2 },
    };
    return levels;
}

const PrimLevel& levelNamed (const char* name)
{
    // Each name is compared as a std::string, so the match goes by content rather than by pointer.
    for (const PrimLevel& l : allLevels())
        if (std::string (l.name) == name)
            return l;
    std::abort();
}

std::vector<const PrimLevel*> levelsToRun()
{
    std::vector<const PrimLevel*> run;
    const char* named = std::getenv ("CANTOREL_PRIM_LEVELS");
    if (named == nullptr || *named == '\0')
    {
        for (const PrimLevel& l : allLevels())
            if (l.runsHere())
                run.push_back (&l);
        return run;
    }
    std::stringstream list (named);
    std::string name;
    // getline splits only on ',' and trims nothing. So "sse4,,sse2" yields an empty name and
    // "sse4, sse2" yields " sse2", and each is reported as unknown. A repeated name such as
    // "sse2,sse2" pushes the same row twice, and the result follows the order of the list.
    while (std::getline (list, name, ','))
    {
        bool known = false;
        for (const PrimLevel& l : allLevels())
            if (name == l.name)
            {
                known = true;
                // A named level that cannot run counts as a failure, not a skip, so a run that
                // asked for that level cannot pass without covering it.
                if (l.runsHere())
                    run.push_back (&l);
                else
                    ADD_FAILURE() << "level " << name << " was named but cannot run on this processor";
            }
        if (! known)
            ADD_FAILURE() << "no level named " << name;
    }
    return run;
}

} // namespace primtest
