// The transcendental entries of the two SSE levels as rows, over the levels this run covers
// (PrimitiveLevels.h: CANTOREL_PRIM_LEVELS names them), so that one test runs both.
#pragma once

#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorComplex.h"
#include "dsp/primitives/VectorSinCos.h"
#include "primitives/PrimitiveLevels.h"
#include "support/core/Ulp.h"

#include <string>
#include <vector>

namespace primtest
{
using testsupport::bitsOf;
using testsupport::floatFromBits;

struct SseTranscendentals
{
    const char* name;
    PrimStatus (*exp) (float*, std::int32_t);
    PrimStatus (*ln) (float*, std::int32_t);
    PrimStatus (*magnitude) (const float*, float*, std::int32_t);
    PrimStatus (*phase) (const float*, float*, std::int32_t);
    void (*largeArg) (std::int32_t, const float*, float*, float*, std::int32_t*);
    std::int32_t (*reduce) (double, ReducedAngle*);
    void (*signal) (std::int32_t);
};

inline const SseTranscendentals& sseTranscendentals (const std::string& name)
{
    static const SseTranscendentals sse4 { "sse4", vecExp_sse4, vecLn_sse4, vecMagnitudeComplex_sse4, vecPhaseComplex_sse4,
                                           vecSinCosLargeArg_sse4, vecSinCosReduce_sse4, vecSinCosSignal_sse4 };
    static const SseTranscendentals sse2 { "sse2", vecExp_sse2, vecLn_sse2, vecMagnitudeComplex_sse2, vecPhaseComplex_sse2,
                                           vecSinCosLargeArg_sse2, vecSinCosReduce_sse2, vecSinCosSignal_sse2 };
    return name == "sse4" ? sse4 : sse2;
}

// The SSE levels among those this run covers.
inline std::vector<const SseTranscendentals*> sseLevelsToRun()
{
    std::vector<const SseTranscendentals*> run;
    for (const PrimLevel* L : levelsToRun())
        if (std::string (L->name) != "avx")
            run.push_back (&sseTranscendentals (L->name));
    return run;
}

// Both SSE levels, when both run here (for the bit-for-bit comparisons).
inline bool bothSseLevelsRun() { return sseLevelsToRun().size() == 2; }

} // namespace primtest
