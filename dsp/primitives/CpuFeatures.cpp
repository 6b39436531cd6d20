/*
 * Probes the processor through CPUID and XGETBV, either the real instructions or a test fake
 * installed through the hooks. The results become a feature mask, a largest-cache size and a
 * processor-info record. cpuGetFeatureMask and cpuGetCacheSize keep their answers in atomics, and
 * a writer releases the ready flag or status only after storing the value it announces. The cache
 * probe needs CPUID, a basic leaf of at least 2 and the vendor check; it prefers leaf 4 and falls
 * back to the leaf-2 descriptor table. The single-feature queries read CPUID afresh on every call
 * and bypass both caches.
 */
#include "dsp/primitives/CpuFeatures.h"
#include "dsp/primitives/CpuProbeTesting.h"

#include <atomic>
#include <cpuid.h>
#include <x86intrin.h>

namespace
{
// Null means the real instructions. The acquire loads in readXcr, cpuidQuery and cpuHasCpuid pair
// with the release store in cpuProbeSetHooksForTesting, so the fake's fields are visible once its
// pointer is.
std::atomic<const CpuProbeHooks*> probeHooks { nullptr };

// Caches. Failures of the feature probe (no CPUID) are not cached and probe again; every
// result of the cache probe, failures included, is cached. Values are published before the
// flag or status that announces them, so a reader never sees a status without its size.
std::atomic<int> featureMaskReady { 0 };
std::atomic<CpuFeatureMask> featureMask { 0 };
// No probe ever produces this status, so cpuGetCacheSize can tell a cache that was never probed
// from a cached failure.
constexpr std::int32_t kCacheNotProbed = 1;
std::atomic<std::int32_t> cacheStatus { kCacheNotProbed };
std::atomic<std::int32_t> cacheSize { 0 };

// XGETBV reads the extended control register selected by ecx and returns it in edx:eax; the two
// halves are joined high:low into one 64-bit value.
std::uint64_t hardwareXgetbv (std::uint32_t index)
{
    std::uint32_t eax = 0, edx = 0;
    asm volatile ("xgetbv" : "=a"(eax), "=d"(edx) : "c"(index));
    return (static_cast<std::uint64_t> (edx) << 32) | eax;
}

std::uint64_t readXcr (std::uint32_t index)
{
    if (const auto* hooks = probeHooks.load (std::memory_order_acquire))
        return hooks->xgetbv (hooks->context, index);
    return hardwareXgetbv (index);
}

// Bit n of word, as 0 or 1.
std::uint32_t bit (std::uint32_t word, int n) { return (word >> n) & 1u; }

struct Regs
{
    std::uint32_t eax, ebx, ecx, edx;
};

// Goes through cpuidQuery, so the test fake answers here too; the four registers come back in eax,
// ebx, ecx, edx order.
Regs leaf (std::uint32_t leafNumber, std::uint32_t subleaf = 0)
{
    std::uint32_t r[4];
    cpuidQuery (r, leafNumber, subleaf);
    return { r[0], r[1], r[2], r[3] };
}

// Each named leaf-1 bit is copied into its own mask bit, so the order of the calls below does not
// matter.
CpuFeatureMask computeFeatureMask()
{
    const Regs l1 = leaf (1);
    CpuFeatureMask m = 0;
    auto set = [&m] (std::uint32_t present, CpuFeatureMask feature) {
        if (present)
            m |= feature;
    };
    set (bit (l1.edx, 23), kCpuFeatureMmx);
    set (bit (l1.edx, 25), kCpuFeatureSse);
    set (bit (l1.edx, 26), kCpuFeatureSse2);
    set (bit (l1.ecx, 0), kCpuFeatureSse3);
    set (bit (l1.ecx, 9), kCpuFeatureSsse3);
    set (bit (l1.ecx, 22), kCpuFeatureMovbe);
    set (bit (l1.ecx, 19), kCpuFeatureSse41);
    set (bit (l1.ecx, 20), kCpuFeatureSse42);
    set (bit (l1.ecx, 28), kCpuFeatureAvx);
    // The usable-AVX bit also needs cpuHasOsAvx, which reads XCR0. Both leaf-1 bits are tested
    // first, so XGETBV is reached only when the processor offers it.
    if (bit (l1.ecx, 27) && bit (l1.ecx, 28))
        set (cpuHasOsAvx(), kCpuFeatureAvxUsable);
    set (bit (l1.ecx, 25), kCpuFeatureAes);
    set (bit (l1.ecx, 1), kCpuFeaturePclmulqdq);
    // The extra leaf is queried only when the family field (bits 8 to 11 of leaf-1 eax) equals
    // 0xB; for every other family this mask bit stays clear.
    if (((l1.eax >> 8) & 0xF) == 0xB)
        set (bit (leaf (0x20000001).edx, 1), kCpuFeatureFamilyBExt);
    set (bit (l1.ecx, 30), kCpuFeatureRdrand);
    set (bit (l1.ecx, 29), kCpuFeatureF16c);
    return m;
}

// Ways x partitions x line size x sets of every data or unified cache of leaf 4; the largest.
std::uint32_t largestCacheFromLeaf4()
{
    std::uint32_t largest = 0;
    // Subleaves are walked until a type of 0 ends the list. The bound of 32 makes the loop stop
    // even on a fake that never reports 0.
    for (std::uint32_t sub = 0; sub < 32; ++sub)
    {
        const Regs r = leaf (4, sub);
        const std::uint32_t type = r.eax & 0x1F;
        if (type == 0)
            break;
        if (type == 2)  // instruction cache
            continue;
        // Each leaf-4 field is stored minus one. Example: 16 ways, 1 partition, 64-byte lines and
        // 1024 sets give 16 * 1 * 64 * 1024 = 1 MiB.
        const std::uint32_t ways = (r.ebx >> 22) + 1;
        const std::uint32_t partitions = ((r.ebx >> 12) & 0x3FF) + 1;
        const std::uint32_t line = (r.ebx & 0xFFF) + 1;
        const std::uint32_t sets = r.ecx + 1;
        const std::uint32_t size = ways * partitions * line * sets;
        if (size > largest)
            largest = size;
    }
    return largest;
}

void probeCacheOnce()
{
    // The result stays kPrimErrCpuUnsupported with size 0 unless CPUID, a basic leaf of at least 2
    // and the vendor check all pass.
    std::int32_t status = kPrimErrCpuUnsupported;
    std::int32_t size = 0;
    if (cpuHasCpuid() && cpuMaxBasicLeaf() >= 2 && cpuCheckVendor())
    {
        if (cpuMaxBasicLeaf() >= 4)
        {
            const std::uint32_t largest = largestCacheFromLeaf4();
            // When the walk finds only instruction caches, or no caches at all, largest stays 0
            // and the result is kPrimErrNoCacheSize with size 0.
            status = largest == 0 ? kPrimErrNoCacheSize : kPrimOk;
            size = static_cast<std::int32_t> (largest);
        }
        else
        {
            // Without leaf 4, the leaf-2 descriptor bytes are matched against the table; a -1 from
            // that lookup becomes kPrimErrNoCacheSize with size 0.
            const std::int32_t fromTable = cpuCacheSizeFromLeaf2 (kCpuLeaf2CacheTable);
            status = fromTable < 0 ? kPrimErrNoCacheSize : kPrimOk;
            size = fromTable < 0 ? 0 : fromTable;
        }
    }
    // The size is stored first and the status after it with release. A reader that acquires a
    // probed status therefore also sees its size.
    cacheSize.store (size, std::memory_order_relaxed);
    cacheStatus.store (status, std::memory_order_release);
}
} // namespace

void cpuProbeSetHooksForTesting (const CpuProbeHooks* hooks)
{
    probeHooks.store (hooks, std::memory_order_release);
}

// Puts both caches back in their never-probed state, so the next cpuGetFeatureMask or
// cpuGetCacheSize call probes again through whatever hooks are then installed.
void cpuProbeResetCachesForTesting()
{
    featureMaskReady.store (0);
    featureMask.store (0);
    cacheStatus.store (kCacheNotProbed);
    cacheSize.store (0);
}

// regs receives eax, ebx, ecx and edx in that order. When hooks are installed, the fake fills regs
// and the instruction is not executed.
void cpuidQuery (std::uint32_t* regs, std::uint32_t leafNumber, std::uint32_t subleaf)
{
    if (const auto* hooks = probeHooks.load (std::memory_order_acquire))
    {
        hooks->cpuid (hooks->context, leafNumber, subleaf, regs);
        return;
    }
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count (leafNumber, subleaf, a, b, c, d);
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
}

int cpuHasCpuid()
{
    if (const auto* hooks = probeHooks.load (std::memory_order_acquire))
        return hooks->hasCpuid (hooks->context) ? 1 : 0;
    // Only the fake can report that CPUID is missing; without hooks the answer is always 1.
    return 1;  // every 64-bit processor has it
}

std::uint32_t cpuMaxBasicLeaf()
{
    // Leaf 0's eax is the highest basic leaf. cpuCoresPerPackage and probeCacheOnce consult it
    // before they touch leaf 4.
    return leaf (0).eax;
}

int cpuHasOsAvx()
{
    const Regs l1 = leaf (1);
    if (! (bit (l1.ecx, 27) && bit (l1.ecx, 28)))
        return 0;  // without OSXSAVE, XGETBV would fault
    const std::uint64_t xcr0 = readXcr (0);
    // Both bits 1 and 2 of XCR0 must be set. The header reads this as the OS saving the AVX state.
    return ((xcr0 & 0x6) == 0x6) ? 1 : 0;
}

int cpuCheckVendor()
{
    const Regs l0 = leaf (0);
    // Compares leaf 0's ebx, edx and ecx with three fixed words. probeCacheOnce treats any
    // mismatch as an unsupported processor.
    return (l0.ebx == 0x756E6547u && l0.edx == 0x49656E69u && l0.ecx == 0x6C65746Eu) ? 1 : 0;
}

int cpuGetFeatureMask (CpuFeatureMask* out)
{
    // Once the ready flag has been acquired, the stored mask is complete. Until then each caller
    // computes the mask itself, and a missing CPUID returns 0 without caching anything, so a later
    // call probes again.
    if (featureMaskReady.load (std::memory_order_acquire))
    {
        *out = featureMask.load (std::memory_order_relaxed);
        return 1;
    }
    if (! cpuHasCpuid())
        return 0;
    const CpuFeatureMask m = computeFeatureMask();
    featureMask.store (m, std::memory_order_relaxed);
    featureMaskReady.store (1, std::memory_order_release);
    *out = m;
    return 1;
}

PrimStatus cpuGetFeatures (CpuFeatureMask* mask, std::uint32_t* regs)
{
    CpuFeatureMask m = 0;
    if (! cpuGetFeatureMask (&m))
        return kPrimErrCpuUnsupported;
    if (mask == nullptr)
        return kPrimErrNullPointer;
    // The mask word also serves as input: its value on entry is read as a tag before it is
    // overwritten. Example: with *mask equal to kCpuLeafQueryTag, regs[0] = 4 and regs[2] = 1,
    // regs receives leaf 4, subleaf 1. Any other entry value gives leaf 1, subleaf 0.
    const std::uint64_t tag = *mask;
    *mask = m;
    if (regs == nullptr)
        return kPrimOk;
    if (tag == kCpuLeafQueryTag)
        cpuidQuery (regs, regs[0], regs[2]);
    else
        cpuidQuery (regs, 1, 0);
    return kPrimOk;
}

PrimStatus cpuGetCacheSize (std::int32_t* out)
{
    // A null out returns before any probe, so it neither triggers nor caches one.
    if (out == nullptr)
        return kPrimErrNullPointer;
    std::int32_t status = cacheStatus.load (std::memory_order_acquire);
    if (status == kCacheNotProbed)
    {
        probeCacheOnce();
        status = cacheStatus.load (std::memory_order_acquire);
    }
    *out = cacheSize.load (std::memory_order_relaxed);
    return status;
}

std::int32_t cpuCacheSizeFromLeaf2 (const CpuCacheDescriptor* table)
{
    const Regs r = leaf (2);
    // Returns -1 unless the low byte of leaf-2 eax is 1. Up to 15 descriptor bytes are gathered:
    // the upper three bytes of eax and all four bytes of ebx, ecx and edx. Any register with bit
    // 31 set is skipped.
    if ((r.eax & 0xFF) != 1)
        return -1;

    std::uint8_t bytes[15];
    int count = 0;
    auto take = [&] (std::uint32_t reg, int firstByte) {
        if (reg & 0x80000000u)
            return;  // carries no descriptors
        for (int b = firstByte; b < 4; ++b)
            bytes[count++] = static_cast<std::uint8_t> (reg >> (8 * b));
    };
    take (r.eax, 1);
    take (r.ebx, 0);
    take (r.ecx, 0);
    take (r.edx, 0);

    // The table is the outer loop and is ordered largest first. The first match is therefore the
    // largest listed cache that any reported byte names, whatever order the bytes came in.
    for (const CpuCacheDescriptor* e = table; e->descriptor != 0; ++e)
        for (int i = 0; i < count; ++i)
            if (bytes[i] == e->descriptor)
                return e->bytes;
    return -1;
}

namespace
{
constexpr std::int32_t KiB = 1024;
constexpr std::int32_t MiB = 1024 * 1024;
} // namespace

// Kept in decreasing size, so that cpuCacheSizeFromLeaf2 returns the largest match; the { 0, 0 }
// entry must stay last because it ends the scan.
const CpuCacheDescriptor kCpuLeaf2CacheTable[56] = {
    { 0xEC, 24 * MiB },
    { 0xEB, 18 * MiB },
    { 0x4D, 16 * MiB },
    { 0xEA, 12 * MiB }, { 0x4C, 12 * MiB },
    { 0xE4, 8 * MiB }, { 0xDE, 8 * MiB }, { 0x4B, 8 * MiB }, { 0x47, 8 * MiB },
    { 0x4E, 6 * MiB }, { 0x4A, 6 * MiB },
    { 0xE3, 4 * MiB }, { 0xDD, 4 * MiB }, { 0xD8, 4 * MiB }, { 0x49, 4 * MiB }, { 0x29, 4 * MiB },
    { 0x46, 4 * MiB },
    { 0x48, 3 * MiB },
    { 0xE2, 2 * MiB }, { 0xDC, 2 * MiB }, { 0xD7, 2 * MiB }, { 0xD2, 2 * MiB }, { 0x25, 2 * MiB },
    { 0x7D, 2 * MiB }, { 0x85, 2 * MiB }, { 0x45, 2 * MiB },
    { 0xD6, 1 * MiB }, { 0xD1, 1 * MiB }, { 0x23, 1 * MiB }, { 0x87, 1 * MiB }, { 0x7C, 1 * MiB },
    { 0x78, 1 * MiB }, { 0x84, 1 * MiB }, { 0x44, 1 * MiB },
    { 0xD0, 512 * KiB }, { 0x22, 512 * KiB }, { 0x7B, 512 * KiB }, { 0x80, 512 * KiB },
    { 0x86, 512 * KiB }, { 0x3E, 512 * KiB }, { 0x7F, 512 * KiB }, { 0x83, 512 * KiB },
    { 0x43, 512 * KiB },
    { 0x3D, 384 * KiB },
    { 0x21, 256 * KiB }, { 0x7A, 256 * KiB }, { 0x82, 256 * KiB }, { 0x3C, 256 * KiB },
    { 0x3F, 256 * KiB }, { 0x42, 256 * KiB },
    { 0x3A, 192 * KiB },
    { 0x79, 128 * KiB }, { 0x39, 128 * KiB }, { 0x3B, 128 * KiB }, { 0x41, 128 * KiB },
    { 0, 0 },
};

// Single-feature queries that the library itself does not use.
int cpuHasTsc() { return static_cast<int> (bit (leaf (1).edx, 4)); }
int cpuHasMmx() { return static_cast<int> (bit (leaf (1).edx, 23)); }
int cpuHasSse() { return static_cast<int> (bit (leaf (1).edx, 25)); }
int cpuHasSse2() { return static_cast<int> (bit (leaf (1).edx, 26)); }
// Returns 1 only when bit 28 of edx is set and the count in bits 16 to 23 of ebx is above 1.
int cpuHasHtt()
{
    const Regs l1 = leaf (1);
    return (bit (l1.edx, 28) && ((l1.ebx >> 16) & 0xFF) > 1) ? 1 : 0;
}
int cpuHasSse3() { return static_cast<int> (bit (leaf (1).ecx, 0)); }
int cpuHasLongMode()
{
    // Extended leaf 0x80000001 is read only when extended leaf 0x80000000 reports that it exists;
    // otherwise the result is 0.
    if (leaf (0x80000000u).eax < 0x80000001u)
        return 0;
    return static_cast<int> (bit (leaf (0x80000001u).edx, 29));
}
int cpuHasSsse3() { return static_cast<int> (bit (leaf (1).ecx, 9)); }
int cpuHasSse41() { return static_cast<int> (bit (leaf (1).ecx, 19)); }
int cpuHasSse42() { return static_cast<int> (bit (leaf (1).ecx, 20)); }
int cpuHasMovbe() { return static_cast<int> (bit (leaf (1).ecx, 22)); }

int cpuCoresPerPackage()
{
    // Returns 1 without leaf 4. Otherwise it returns bits 26 to 31 of leaf-4 (subleaf 0) eax, plus
    // one.
    if (cpuMaxBasicLeaf() < 4)
        return 1;
    return static_cast<int> ((leaf (4, 0).eax >> 26) + 1);
}

std::uint64_t cpuReadTimeStamp()
{
    // Reads the time-stamp counter directly; unlike the CPUID queries, it ignores the test hooks.
    return __rdtsc();
}

void cpuGetProcessorInfo (CpuProcessorInfo* info)
{
    // A null info is ignored. Leaf-1 eax is cut into its 4-bit stepping, model and family fields,
    // a 2-bit type, and the extended model and family. cpuHasHtt, cpuHasLongMode and
    // cpuCoresPerPackage issue CPUID again on their own.
    if (info == nullptr)
        return;
    const Regs l1 = leaf (1);
    const Regs l2 = leaf (2);
    info->stepping = l1.eax & 0xF;
    info->model = (l1.eax >> 4) & 0xF;
    info->family = (l1.eax >> 8) & 0xF;
    info->processorType = (l1.eax >> 12) & 0x3;
    info->extendedModel = (l1.eax >> 16) & 0xF;
    info->extendedFamily = (l1.eax >> 20) & 0xFF;
    info->leaf1Edx = l1.edx;
    info->leaf2Eax = l2.eax;
    info->leaf2Edx = l2.edx;
    info->coresPerPackage = cpuCoresPerPackage();
    info->hasMmx = static_cast<std::uint8_t> (bit (l1.edx, 23));
    info->hasSse = static_cast<std::uint8_t> (bit (l1.edx, 25));
    info->hasSse2 = static_cast<std::uint8_t> (bit (l1.edx, 26));
    info->hasMultipleLogical = static_cast<std::uint8_t> (cpuHasHtt());
    info->hasSse3 = static_cast<std::uint8_t> (bit (l1.ecx, 0));
    info->hasLongMode = static_cast<std::uint8_t> (cpuHasLongMode());
    info->hasSsse3 = static_cast<std::uint8_t> (bit (l1.ecx, 9));
    info->hasSse41 = static_cast<std::uint8_t> (bit (l1.ecx, 19));
    info->hasSse42 = static_cast<std::uint8_t> (bit (l1.ecx, 20));
    info->hasMovbe = static_cast<std::uint8_t> (bit (l1.ecx, 22));
    info->hasAvx = static_cast<std::uint8_t> (bit (l1.ecx, 28));
    info->hasOsxsave = static_cast<std::uint8_t> (bit (l1.ecx, 27));
}
