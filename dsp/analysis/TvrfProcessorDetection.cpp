#include "dsp/analysis/TvrfLibrary.h"

#include "dsp/primitives/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define TVRF_X86 1
#endif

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

#if TVRF_X86
unsigned long long readXcr0() noexcept
{
    unsigned lo = 0, hi = 0;
    __asm__ volatile ("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<unsigned long long> (hi) << 32) | lo;
}
#endif
} // namespace

int tvrfDetectProcessor()
{
#if TVRF_X86
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid (1, &eax, &ebx, &ecx, &edx) == 0)
        return 0;

    int mask = 0;
    if ((edx & (1u << 25)) != 0) mask |= tvrfFeatureSSE;
    if ((edx & (1u << 26)) != 0) mask |= tvrfFeatureSSE2;
    if ((ecx & 1u) != 0) mask |= tvrfFeatureSSE3;
    if ((ecx & (1u << 20)) != 0) mask |= tvrfFeatureSSE42;

    const bool cpuAvx = (ecx & (1u << 28)) != 0;
    const bool osxsave = (ecx & (1u << 27)) != 0;
    // XGETBV exists only when OSXSAVE is set; the OS must save both XMM and YMM state.
    if (primitivesProbeReportsAvx() && cpuAvx && osxsave && (readXcr0() & 6u) == 6u)
        mask |= tvrfFeatureAVX;
    return mask;
#else
    return 0;
#endif
}
