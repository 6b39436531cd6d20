/*
 * Tests the processor probes: the feature mask against the compiler's own checks and XGETBV on the
 * real processor, then, with a FakeCpu installed for each scope by ScopedFakeCpu, how the mask
 * follows leaf 1 and XCR0, how a tag in the mask word selects the leaf returned in regs, and what
 * is cached. Cache size is derived from leaf 4 subleaves or leaf 2 descriptors, with failures
 * cached too. The FakeCpu counts CPUID and XGETBV calls, which is how the tests see caching and
 * the skipped XGETBV.
 */
#include "dsp/primitives/CpuFeatures.h"
#include "primitives/FakeCpu.h"

#include <cpuid.h>
#include <cstring>
#include <gtest/gtest.h>

using primtest::FakeCpu;
using primtest::ScopedFakeCpu;

namespace
{
// Single-bit mask for CPUID register bits.
constexpr std::uint32_t bitOf (int n) { return 1u << n; }

// Leaf 1 ECX/EDX of a processor with AVX and everything below it.
FakeCpu avxProcessor()
{
    FakeCpu cpu;
    cpu.setVendor (0xD, true);
    const std::uint32_t ecx = bitOf (0) | bitOf (1) | bitOf (9) | bitOf (19) | bitOf (20) | bitOf (22) | bitOf (25)
                              | bitOf (27) | bitOf (28) | bitOf (29) | bitOf (30);
    const std::uint32_t edx = bitOf (23) | bitOf (25) | bitOf (26);
    cpu.set (1, 0, { 0x000906EA, 0, ecx, edx });
    return cpu;
}
} // namespace

TEST (CpuFeatures, MatchesTheCompilersViewOfThisProcessor)
{
    // The cache is cleared so the mask comes from this processor and not from an earlier result.
    cpuProbeResetCachesForTesting();
    CpuFeatureMask mask = 0;
    ASSERT_EQ (cpuGetFeatures (&mask, nullptr), kPrimOk);

    __builtin_cpu_init();
// Each mask bit must agree with the compiler's runtime check of the same feature.
#define CHECK_FEATURE(name, bit) EXPECT_EQ ((mask & (bit)) != 0, __builtin_cpu_supports (name) != 0) << name
    CHECK_FEATURE ("sse", kCpuFeatureSse);
    CHECK_FEATURE ("sse2", kCpuFeatureSse2);
    CHECK_FEATURE ("sse3", kCpuFeatureSse3);
    CHECK_FEATURE ("ssse3", kCpuFeatureSsse3);
    CHECK_FEATURE ("sse4.1", kCpuFeatureSse41);
    CHECK_FEATURE ("sse4.2", kCpuFeatureSse42);
#undef CHECK_FEATURE
    // The compiler's "avx" already includes the operating-system test.
    EXPECT_EQ ((mask & kCpuFeatureAvxUsable) != 0, __builtin_cpu_supports ("avx") != 0);

    unsigned a, b, c, d;
    __cpuid (1, a, b, c, d);
    EXPECT_EQ ((mask & kCpuFeatureAvx) != 0, (c & bitOf (28)) != 0);
    bool osAvx = false;
    // XGETBV is only run when OSXSAVE is set, since it faults otherwise.
    if ((c & bitOf (27)) && (c & bitOf (28)))
    {
        std::uint32_t lo, hi;
        asm volatile ("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        // XCR0 bits 1 and 2 mean the operating system saves SSE and AVX state; both are needed.
        osAvx = (lo & 6) == 6;
    }
    EXPECT_EQ ((mask & kCpuFeatureAvxUsable) != 0, osAvx);
    EXPECT_EQ (cpuHasOsAvx() != 0, osAvx);
}

TEST (CpuFeatures, RegsAndTagSelectTheReturnedLeaf)
{
    FakeCpu cpu = avxProcessor();
    cpu.set (7, 3, { 0x11, 0x22, 0x33, 0x44 });
    ScopedFakeCpu fake (cpu);

    CpuFeatureMask expected = 0;
    // The plain mask getter supplies the mask that the tagged call must also produce.
    ASSERT_EQ (cpuGetFeatureMask (&expected), 1);

    // The tag in the mask word asks for leaf regs[0], subleaf regs[2]; the mask is still written.
    CpuFeatureMask mask = 0;
    // The mask word is input here: this 8-byte tag makes the call return leaf regs[0], subleaf
    // regs[2], which the fake answers with 0x11..0x44.
    std::memcpy (&mask, "qxvmbrel", 8);
    std::uint32_t regs[4] = { 7, 0, 3, 0 };
    EXPECT_EQ (cpuGetFeatures (&mask, regs), kPrimOk);
    EXPECT_EQ (mask, expected);
    EXPECT_EQ (regs[0], 0x11u);
    EXPECT_EQ (regs[3], 0x44u);

    // A zeroed mask word gives leaf 1.
    mask = 0;
    // With a zero mask word the leaf and subleaf in regs are ignored and leaf 1 is returned.
    std::uint32_t leaf1[4] = { 7, 0, 3, 0 };
    EXPECT_EQ (cpuGetFeatures (&mask, leaf1), kPrimOk);
    EXPECT_EQ (leaf1[0], 0x000906EAu);
    EXPECT_EQ (leaf1[2], (cpu.leaves[{ 1, 0 }][2]));

    // Null regs: only the mask.
    mask = 123;
    EXPECT_EQ (cpuGetFeatures (&mask, nullptr), kPrimOk);
    EXPECT_EQ (mask, expected);
}

TEST (CpuFeatures, MaskBitsFollowLeafOneAndTheOsTest)
{
    struct Case
    {
        const char* what;
        std::uint64_t xcr0;
        bool osxsave;
        CpuFeatureMask set, clear;
    } cases[] = {
        { "OS saves AVX state", 0x7, true, kCpuFeatureAvx | kCpuFeatureAvxUsable, 0 },
        { "OS saves SSE only", 0x3, true, kCpuFeatureAvx, kCpuFeatureAvxUsable },
        { "no OSXSAVE", 0x7, false, kCpuFeatureAvx, kCpuFeatureAvxUsable },
    };
    for (const auto& c : cases)
    {
        FakeCpu cpu = avxProcessor();
        cpu.xcr0 = c.xcr0;
        if (! c.osxsave)
            cpu.leaves[{ 1, 0 }][2] &= ~bitOf (27);
        ScopedFakeCpu fake (cpu);
        CpuFeatureMask mask = 0;
        ASSERT_EQ (cpuGetFeatures (&mask, nullptr), kPrimOk) << c.what;
        EXPECT_EQ (mask & c.set, c.set) << c.what;
        EXPECT_EQ (mask & c.clear, 0u) << c.what;
        // No bit above the 15 defined ones may appear.
        EXPECT_EQ (mask & ~static_cast<CpuFeatureMask> (0x7FFF), 0u) << c.what;
        if (! c.osxsave)
        {
            EXPECT_EQ (cpu.xgetbvCalls, 0) << "XGETBV faults without OSXSAVE";
        }
    }

    // Every leaf-1 bit lands on its mask bit; the family-0xB extension only on family 0xB.
    FakeCpu cpu = avxProcessor();
    // A family-0xB signature, and leaf 1 ECX lacking bits 27 and 28; with leaf 0x20000001 EDX bit
    // 1 set, the mask must hold all 15 bits but the two AVX ones.
    cpu.set (1, 0, { 0x00000B00, 0, bitOf (0) | bitOf (1) | bitOf (9) | bitOf (19) | bitOf (20) | bitOf (22) | bitOf (25) | bitOf (29) | bitOf (30), bitOf (23) | bitOf (25) | bitOf (26) });
    cpu.set (0x20000001, 0, { 0, 0, 0, bitOf (1) });
    ScopedFakeCpu fake (cpu);
    CpuFeatureMask mask = 0;
    ASSERT_EQ (cpuGetFeatures (&mask, nullptr), kPrimOk);
    EXPECT_EQ (mask, 0x7FFFu & ~(kCpuFeatureAvx | kCpuFeatureAvxUsable));
}

TEST (CpuFeatures, UnqueryableProcessorFailsBeforeThePointerTestAndIsProbedAgain)
{
    FakeCpu cpu = avxProcessor();
    cpu.cpuidAvailable = false;
    ScopedFakeCpu fake (cpu);
    // An unqueryable processor is reported even with a null mask pointer, so the CPU test precedes
    // the pointer test.
    EXPECT_EQ (cpuGetFeatures (nullptr, nullptr), kPrimErrCpuUnsupported);
    CpuFeatureMask mask = 0x1234;
    EXPECT_EQ (cpuGetFeatures (&mask, nullptr), kPrimErrCpuUnsupported);
    // The mask keeps 0x1234 on failure.
    EXPECT_EQ (mask, 0x1234u) << "never partially written";

    // Not cached: once the processor answers, the probe succeeds.
    cpu.cpuidAvailable = true;
    // Now the null pointer is reported, as the CPU test passes.
    EXPECT_EQ (cpuGetFeatures (nullptr, nullptr), kPrimErrNullPointer);
    EXPECT_EQ (cpuGetFeatures (&mask, nullptr), kPrimOk);
    EXPECT_NE (mask & kCpuFeatureAvx, 0u);

    // Cached: later calls run no CPUID for the mask.
    const int before = cpu.cpuidCalls;
    EXPECT_EQ (cpuGetFeatures (&mask, nullptr), kPrimOk);
    EXPECT_EQ (cpu.cpuidCalls, before);
}

TEST (CpuCacheSize, LeafFourTakesTheLargestDataOrUnifiedCache)
{
    auto leaf4 = [] (std::uint32_t type, std::uint32_t ways, std::uint32_t parts, std::uint32_t line, std::uint32_t sets) {
        // EAX holds the cache type (1 data, 2 instruction, 3 unified); EBX packs ways - 1,
        // partitions - 1 and line size - 1; ECX holds sets - 1. The size is ways * partitions *
        // line * sets.
        return FakeCpu::Regs { type, ((ways - 1) << 22) | ((parts - 1) << 12) | (line - 1), sets - 1, 0 };
    };
    struct Case
    {
        const char* what;
        std::vector<FakeCpu::Regs> subleaves;
        PrimStatus status;
        std::int32_t size;
    } cases[] = {
        { "L1d, L1i, L2, L3",
          { leaf4 (1, 8, 1, 64, 64), leaf4 (2, 8, 1, 64, 64), leaf4 (3, 4, 1, 64, 1024), leaf4 (3, 16, 1, 64, 8192) },
          kPrimOk, 16 * 64 * 8192 },
        { "a huge instruction cache is skipped", { leaf4 (1, 8, 1, 64, 64), leaf4 (2, 64, 4, 64, 8192) }, kPrimOk, 8 * 64 * 64 },
        { "partitions count", { leaf4 (3, 2, 2, 64, 16) }, kPrimOk, 2 * 2 * 64 * 16 },
        { "stops at type 0", { leaf4 (1, 1, 1, 64, 1), leaf4 (0, 0 + 1, 1, 1, 1), leaf4 (3, 16, 1, 64, 65536) }, kPrimOk, 64 },
        { "nothing but instruction caches", { leaf4 (2, 8, 1, 64, 64) }, kPrimErrNoCacheSize, 0 },
        { "no subleaf at all", {}, kPrimErrNoCacheSize, 0 },
    };
    for (const auto& c : cases)
    {
        FakeCpu cpu = avxProcessor();
        for (std::size_t i = 0; i < c.subleaves.size(); ++i)
            cpu.set (4, static_cast<std::uint32_t> (i), c.subleaves[i]);
        ScopedFakeCpu fake (cpu);
        // Starting at -1 shows that a failure writes 0.
        std::int32_t size = -1;
        EXPECT_EQ (cpuGetCacheSize (&size), c.status) << c.what;
        EXPECT_EQ (size, c.size) << c.what;

        // Cached, failures included: a second call runs no CPUID and answers the same.
        const int calls = cpu.cpuidCalls;
        std::int32_t again = -1;
        EXPECT_EQ (cpuGetCacheSize (&again), c.status) << c.what;
        EXPECT_EQ (again, c.size) << c.what;
        EXPECT_EQ (cpu.cpuidCalls, calls) << c.what;
    }
}

TEST (CpuCacheSize, LeafTwoDescriptorsAndProbeFailures)
{
    constexpr std::int32_t MiB = 1 << 20;
    struct Case
    {
        const char* what;
        std::uint32_t maxLeaf;
        bool vendor;
        FakeCpu::Regs leaf2;
        PrimStatus status;
        std::int32_t size;
    } cases[] = {
        { "largest listed descriptor wins", 2, true, { 0x2C4B0001, 0x00000043, 0x0, 0x00000000 }, kPrimOk, 8 * MiB },
        { "descriptor in EDX", 3, true, { 0x00000001, 0x0, 0x0, 0x00EC0000 }, kPrimOk, 24 * MiB },
        { "bit 31 empties a register", 2, true, { 0x00000001, 0x80000049, 0x00000022, 0x0 }, kPrimOk, 512 * 1024 },
        { "leaf must run once", 2, true, { 0x00004902, 0x0, 0x0, 0x0 }, kPrimErrNoCacheSize, 0 },
        { "only first-level descriptors", 2, true, { 0x002C3001, 0x0, 0x0, 0x0 }, kPrimErrNoCacheSize, 0 },
        { "largest basic leaf below 2", 1, true, { 0x00EC0001, 0x0, 0x0, 0x0 }, kPrimErrCpuUnsupported, 0 },
        { "another vendor", 0xD, false, { 0x00EC0001, 0x0, 0x0, 0x0 }, kPrimErrCpuUnsupported, 0 },
    };
    for (const auto& c : cases)
    {
        FakeCpu cpu = avxProcessor();
        cpu.setVendor (c.maxLeaf, c.vendor);
        cpu.set (2, 0, c.leaf2);
        ScopedFakeCpu fake (cpu);
        std::int32_t size = -1;
        EXPECT_EQ (cpuGetCacheSize (&size), c.status) << c.what;
        EXPECT_EQ (size, c.size) << c.what;
    }

    FakeCpu cpu;
    cpu.cpuidAvailable = false;
    ScopedFakeCpu fake (cpu);
    std::int32_t size = -1;
    // Here the null pointer is reported even though CPUID is unavailable, the opposite order from
    // cpuGetFeatures.
    EXPECT_EQ (cpuGetCacheSize (nullptr), kPrimErrNullPointer);
    EXPECT_EQ (cpuGetCacheSize (&size), kPrimErrCpuUnsupported);
    EXPECT_EQ (size, 0);
}

TEST (CpuCacheSize, DescriptorTableIsSortedAndTerminated)
{
    int entries = 0;
    // previous starts at the first entry's size, so the first comparison always passes.
    std::int32_t previous = kCpuLeaf2CacheTable[0].bytes;
    // The table ends at a zero descriptor; sizes must never increase along it, and 55 entries come
    // before the terminator.
    while (kCpuLeaf2CacheTable[entries].descriptor != 0)
    {
        const CpuCacheDescriptor entry = kCpuLeaf2CacheTable[entries];
        EXPECT_LE (entry.bytes, previous) << std::hex << int (entry.descriptor);
        previous = entry.bytes;
        ++entries;
    }
    EXPECT_EQ (entries, 55);
}
