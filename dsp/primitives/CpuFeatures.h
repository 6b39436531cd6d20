// Processor-feature and cache-size probes. The library decides nothing about the processor by
// itself: callers read the mask and choose a level of operations.
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>

// Bits of CpuFeatureMask (leaf 1 unless noted).
constexpr CpuFeatureMask kCpuFeatureMmx = 0x1;
constexpr CpuFeatureMask kCpuFeatureSse = 0x2;
constexpr CpuFeatureMask kCpuFeatureSse2 = 0x4;
constexpr CpuFeatureMask kCpuFeatureSse3 = 0x8;
constexpr CpuFeatureMask kCpuFeatureSsse3 = 0x10;
constexpr CpuFeatureMask kCpuFeatureMovbe = 0x20;
constexpr CpuFeatureMask kCpuFeatureSse41 = 0x40;
constexpr CpuFeatureMask kCpuFeatureSse42 = 0x80;
constexpr CpuFeatureMask kCpuFeatureAvx = 0x100;
constexpr CpuFeatureMask kCpuFeatureAvxUsable = 0x200;  // the OS saves the AVX state
constexpr CpuFeatureMask kCpuFeatureAes = 0x400;
constexpr CpuFeatureMask kCpuFeaturePclmulqdq = 0x800;
constexpr CpuFeatureMask kCpuFeatureFamilyBExt = 0x1000;
constexpr CpuFeatureMask kCpuFeatureRdrand = 0x2000;
constexpr CpuFeatureMask kCpuFeatureF16c = 0x4000;

// Writing this tag into the mask word (and leaf, subleaf into regs[0], regs[2]) makes
// cpuGetFeatures return that CPUID leaf in regs instead of leaf 1.
constexpr std::uint64_t kCpuLeafQueryTag = 0x6c6572626d767871ULL;  // "qxvmbrel", little-endian

// Feature mask into *mask (never partially written) and, when regs is not null, one CPUID
// leaf into regs[0..3]. 36 when the processor cannot be queried (before the pointer test),
// -8 for a null mask.
PrimStatus cpuGetFeatures (CpuFeatureMask* mask, std::uint32_t* regs);

// 1 when the mask is available and written to *out, 0 when the processor cannot be queried.
int cpuGetFeatureMask (CpuFeatureMask* out);

// Size in bytes of the largest data or unified cache. -8 for null; otherwise writes a size
// (0 when none was found) and returns 0, 36 (not queryable, no leaf above 1, other vendor) or
// 37 (no cache found). Probed once per process; the result is cached, failures included.
PrimStatus cpuGetCacheSize (std::int32_t* out);

// One entry of the leaf-2 descriptor table; a zero descriptor ends the table.
struct CpuCacheDescriptor
{
    std::uint8_t descriptor;
    std::int32_t bytes;
};

// The second- and third-level cache descriptors, largest first, zero-terminated.
extern const CpuCacheDescriptor kCpuLeaf2CacheTable[56];

// Largest cache listed in table that CPUID leaf 2 reports, in bytes, or -1.
std::int32_t cpuCacheSizeFromLeaf2 (const CpuCacheDescriptor* table);

// Thin wrappers around the identification instructions.
void cpuidQuery (std::uint32_t* regs, std::uint32_t leaf, std::uint32_t subleaf);
int cpuHasCpuid();
std::uint32_t cpuMaxBasicLeaf();
int cpuHasOsAvx();
int cpuCheckVendor();

int cpuHasTsc();
int cpuHasMmx();
int cpuHasSse();
int cpuHasSse2();
int cpuHasHtt();
int cpuHasSse3();
int cpuHasLongMode();
int cpuHasSsse3();
int cpuHasSse41();
int cpuHasSse42();
int cpuHasMovbe();
int cpuCoresPerPackage();
std::uint64_t cpuReadTimeStamp();

struct CpuProcessorInfo
{
    std::uint32_t stepping;
    std::uint32_t model;
    std::uint32_t family;
    std::uint32_t processorType;
    std::uint32_t extendedModel;
    std::uint32_t extendedFamily;
    std::uint32_t leaf1Edx;
    std::uint32_t leaf2Eax;
    std::uint32_t leaf2Edx;
    std::int32_t coresPerPackage;
    std::uint8_t hasMmx, hasSse, hasSse2, hasMultipleLogical, hasSse3, hasLongMode, hasSsse3,
        hasSse41, hasSse42, hasMovbe, hasAvx, hasOsxsave;
};

void cpuGetProcessorInfo (CpuProcessorInfo* info);
