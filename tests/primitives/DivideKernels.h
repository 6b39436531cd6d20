// The division kernels for further data types as rows of one table: each operation with its
// two names (the level-independent kernel and the SSE2/SSE3 level's), its element sizes and a
// uniform call, so that one harness runs every name against one reference per operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace primtest
{

enum class DivOp
{
    ConstantByFloat,     // c / src[i]; the constant is a float
    ComplexFloat,
    Double,
    ComplexDouble,
    Int16,
    ComplexInt16,
    Int32ByInt16,
    Int32,
    Uint8,
    ByConstantInt16,     // src[i] / c
    ByConstantComplexInt16,
    ByConstantUint8,
    ConstantByUint16     // c / src[i]
};

// A call: for the element-wise kernels a is the divisors and b the dividends; for the constant
// kernels a is the source, b is unused and constant holds the constant (a float's bits for
// ConstantByFloat, the packed pair for complex int16). Returns the indicator, 0 for the kernels
// that return nothing.
using DivCall = std::int32_t (*) (const void* a, const void* b, void* dst, std::int32_t len, std::int32_t sf, std::uint32_t constant);

struct DivName
{
    const char* name;
    DivCall call;
};

struct DivKernel
{
    DivOp op;
    DivName names[2];  // level-independent, then SSE2/SSE3
    std::size_t aBytes, bBytes, dstBytes;  // element sizes; bBytes 0 for the constant kernels
    bool scaled;       // takes sf
    bool isFloat;      // floating-point results, held to a bound
    bool hasIndicator;
};

const std::vector<DivKernel>& divideKernels();
const DivKernel& divideKernel (DivOp op);

inline bool isConstantOp (DivOp op)
{
    return op == DivOp::ConstantByFloat || op == DivOp::ByConstantInt16 || op == DivOp::ByConstantComplexInt16
        || op == DivOp::ByConstantUint8 || op == DivOp::ConstantByUint16;
}

// Packs a complex int16 constant.
inline std::uint32_t packComplex16 (std::int16_t re, std::int16_t im)
{
    return static_cast<std::uint16_t> (re) | (static_cast<std::uint32_t> (static_cast<std::uint16_t> (im)) << 16);
}

} // namespace primtest
