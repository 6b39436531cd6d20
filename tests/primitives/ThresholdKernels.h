// The threshold kernels of every level as rows of one table, each with its rule, element type
// and placement and a uniform call, so that one harness runs them all against one scalar
// reference per rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace primtest
{

enum class ThrElem
{
    Int16,
    Int32,
    Float,
    Double,
    ComplexInt16,
    ComplexFloat,
    ComplexDouble
};

enum class ThrRule
{
    LevelFloat,      // the float level kernels: only selector 1 is greater, NaN and ties give the level
    ToLevel,         // by selector, non-zero greater
    LessToLevel,
    GreaterToLevel,
    GreaterAbs,
    LessAbs,
    LessValue,
    GreaterValue,
    TwoSided,
    ScaleToLevel,    // complex; selector as ToLevel (int16, double) or LevelFloat (float)
    LessValueComplex,
    GreaterValueComplex
};

// Arguments of a call. Two-sided: level/value are the lower pair, levelGreater/valueGreater the
// upper. Complex values: (value, valueIm).
struct ThrParams
{
    double level = 0;
    double value = 0;
    double levelGreater = 0;
    double valueGreater = 0;
    double valueIm = 0;
    std::int32_t selector = 0;
};

struct ThrKernel
{
    const char* name;
    const char* level;  // avx, sse4, sse2, or sse (the unsuffixed kernels every level can run)
    ThrRule rule;
    ThrElem elem;
    bool inPlace;
    bool elides;  // stores only what changes (in place, or with the same array as source and destination)
    // In-place kernels ignore src and work on dst.
    void (*call) (const void* src, void* dst, std::int32_t len, const ThrParams& p);
};

const std::vector<ThrKernel>& thresholdKernels();
const ThrKernel& thresholdKernelNamed (const std::string& name);

// Whether this run covers the kernel's level (see levelsToRun).
bool thresholdKernelRuns (const ThrKernel& k);

std::size_t elementBytes (ThrElem e);
std::size_t partBytes (ThrElem e);
bool isComplex (ThrElem e);

// The int argument a kernel gets for an int16 level or value: the value in the low half and
// junk in the high half, which the kernels must ignore.
inline std::int32_t int16Arg (double v)
{
    const auto low = static_cast<std::uint16_t> (static_cast<std::int16_t> (v));
    return static_cast<std::int32_t> (0x5A5A0000u | low);
}

} // namespace primtest
