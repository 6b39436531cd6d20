// The processor levels of the signal primitives as rows of entry points, so that one test
// runs every level. A level runs when this processor has what it needs; the environment
// variable CANTOREL_PRIM_LEVELS (for example "sse4,sse2") names the levels a run must cover,
// and a named level that cannot run here fails the test that asks for it.
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace primtest
{

struct PrimLevel
{
    const char* name;
    bool (*runsHere)();
    std::uint32_t zeroByZeroBits;  // the NaN of 0/0 and NaN/0

    PrimStatus (*zero) (float*, std::int32_t);
    PrimStatus (*add) (const float*, float*, std::int32_t);
    PrimStatus (*subtract) (const float*, float*, std::int32_t);
    PrimStatus (*multiply) (const float*, float*, std::int32_t);
    PrimStatus (*addProduct) (const float*, const float*, float*, std::int32_t);
    PrimStatus (*addConstant) (float, float*, std::int32_t);
    PrimStatus (*multiplyConstant) (float, float*, std::int32_t);
    PrimStatus (*abs) (float*, std::int32_t);
    PrimStatus (*thresholdGreater) (float*, std::int32_t, float, float);
    PrimStatus (*thresholdLess) (float*, std::int32_t, float, float);
    void (*thresholdLessKernel) (const float*, float*, std::int32_t, const float*, const float*);
    PrimStatus (*maxElementwise) (const float*, float*, std::int32_t);
    PrimStatus (*divide) (const float*, float*, std::int32_t);
    std::int32_t (*divideKernel) (const float*, const float*, float*, std::int32_t);
    PrimStatus (*sqrt) (float*, std::int32_t);
    std::int32_t (*sqrtCore) (const float*, float*, std::int32_t);
    PrimStatus (*exp) (float*, std::int32_t);  // null where the level has none yet
    PrimStatus (*ln) (float*, std::int32_t);

    PrimStatus (*mean) (const float*, std::int32_t, float*, std::int32_t);
    PrimStatus (*stdDev) (const float*, std::int32_t, float*, std::int32_t);
    PrimStatus (*maxIndex) (const float*, std::int32_t, float*, std::int32_t*);
    PrimStatus (*minIndex) (const float*, std::int32_t, float*, std::int32_t*);
    PrimStatus (*maxValue) (const float*, std::int32_t, float*);
    PrimStatus (*minValue) (const float*, std::int32_t, float*);
    PrimStatus (*dotProduct) (const float*, const float*, std::int32_t, float*);
    PrimStatus (*multiplyPackedSpectrum) (const float*, float*, std::int32_t);
};

// avx, sse4, sse2.
const std::vector<PrimLevel>& allLevels();
const PrimLevel& levelNamed (const char* name);

// The levels this run covers; records a failure for a named level that cannot run.
std::vector<const PrimLevel*> levelsToRun();

// Scalar access for arrays at any byte offset.
inline float getAt (const float* p, std::size_t i)
{
    float v;
    std::memcpy (&v, p + i, sizeof v);
    return v;
}
inline void putAt (float* p, std::size_t i, float v) { std::memcpy (p + i, &v, sizeof v); }

// MXCSR as the tests set it before a call: every exception masked, no flags.
constexpr unsigned kDefaultCsr = 0x1F80u;

} // namespace primtest
