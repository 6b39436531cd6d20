// A fake processor for the probe seam: CPUID leaves from a table (zeros elsewhere), a chosen
// XCR0 and a count of the CPUID instructions the probes executed.
#pragma once

#include "dsp/primitives/CpuProbeTesting.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>

namespace primtest
{

struct FakeCpu
{
    using Regs = std::array<std::uint32_t, 4>;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Regs> leaves;
    bool cpuidAvailable = true;
    std::uint64_t xcr0 = 0x7;
    int cpuidCalls = 0;
    int xgetbvCalls = 0;

    void set (std::uint32_t leaf, std::uint32_t subleaf, Regs regs) { leaves[{ leaf, subleaf }] = regs; }

    // Leaf 0 with the given largest basic leaf and the descriptor vendor's words, or another.
    void setVendor (std::uint32_t maxLeaf, bool descriptorVendor)
    {
        if (descriptorVendor)
            set (0, 0, { maxLeaf, 0x756E6547u, 0x6C65746Eu, 0x49656E69u });
        else
            set (0, 0, { maxLeaf, 0x68747541u, 0x444D4163u, 0x69746E65u });
    }

    CpuProbeHooks hooks()
    {
        CpuProbeHooks h;
        h.context = this;
        h.hasCpuid = [] (void* c) { return static_cast<FakeCpu*> (c)->cpuidAvailable; };
        h.cpuid = [] (void* c, std::uint32_t leaf, std::uint32_t sub, std::uint32_t* r) {
            auto* self = static_cast<FakeCpu*> (c);
            ++self->cpuidCalls;
            auto it = self->leaves.find ({ leaf, sub });
            Regs regs = it == self->leaves.end() ? Regs { 0, 0, 0, 0 } : it->second;
            for (int i = 0; i < 4; ++i)
                r[i] = regs[static_cast<std::size_t> (i)];
        };
        h.xgetbv = [] (void* c, std::uint32_t) {
            auto* self = static_cast<FakeCpu*> (c);
            ++self->xgetbvCalls;
            return self->xcr0;
        };
        return h;
    }
};

// Installs a fake for one test and starts the probe caches over before and after it.
class ScopedFakeCpu
{
public:
    explicit ScopedFakeCpu (FakeCpu& cpu) : hooks (cpu.hooks())
    {
        cpuProbeResetCachesForTesting();
        cpuProbeSetHooksForTesting (&hooks);
    }
    ~ScopedFakeCpu()
    {
        cpuProbeSetHooksForTesting (nullptr);
        cpuProbeResetCachesForTesting();
    }
    ScopedFakeCpu (const ScopedFakeCpu&) = delete;
    ScopedFakeCpu& operator= (const ScopedFakeCpu&) = delete;

private:
    CpuProbeHooks hooks;
};

} // namespace primtest
