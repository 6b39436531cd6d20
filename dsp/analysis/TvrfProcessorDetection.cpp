#include "dsp/analysis/TvrfLibrary.h"

#include "dsp/primitives/CpuFeatures.h"

#include <cstdint>

namespace
{
// Whether the signal primitives' own probe reports AVX or the system's support for it.
bool primitivesProbeReportsAvx() noexcept
{
    CpuFeatureMask mask = 0;
    if (cpuGetFeatures (&mask, nullptr) != kPrimOk)
        return false;
    return (mask & (kCpuFeatureAvx | kCpuFeatureAvxUsable)) != 0;
}
} // namespace

// Leaf 1 and XGETBV go through the primitives' probe wrappers, so that a test can present a
// fake processor; a real one gives the same mask.
int tvrfDetectProcessor()
{
    if (! cpuHasCpuid())
        return 0;
    std::uint32_t regs[4] = {};
    cpuidQuery (regs, 1, 0);
    const std::uint32_t ecx = regs[2], edx = regs[3];

    int mask = 0;
    if ((edx & (1u << 25)) != 0) mask |= tvrfFeatureSSE;
    if ((edx & (1u << 26)) != 0) mask |= tvrfFeatureSSE2;
    if ((ecx & 1u) != 0) mask |= tvrfFeatureSSE3;
    if ((ecx & (1u << 20)) != 0) mask |= tvrfFeatureSSE42;

    const bool cpuAvx = (ecx & (1u << 28)) != 0;
    const bool osxsave = (ecx & (1u << 27)) != 0;
    // XGETBV exists only when OSXSAVE is set (cpuHasOsAvx tests it); the OS must save both
    // XMM and YMM state.
    if (primitivesProbeReportsAvx() && cpuAvx && osxsave && cpuHasOsAvx() != 0)
        mask |= tvrfFeatureAVX;
    return mask;
}
