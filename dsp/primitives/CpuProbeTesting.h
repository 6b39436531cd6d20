// Test seam of the processor probes: replaces the CPUID and XGETBV instructions with a fake
// processor and lets a test start the probe caches over. Not for product code.
#pragma once

#include <cstdint>

struct CpuProbeHooks
{
    // false: the processor offers no CPUID.
    bool (*hasCpuid) (void* context);
    void (*cpuid) (void* context, std::uint32_t leaf, std::uint32_t subleaf, std::uint32_t* regs);
    std::uint64_t (*xgetbv) (void* context, std::uint32_t index);
    void* context;
};

// Installs the fake (the struct must outlive its use); null brings back the real processor.
void cpuProbeSetHooksForTesting (const CpuProbeHooks* hooks);

// Forgets both probe caches, so that the next call probes again.
void cpuProbeResetCachesForTesting();
