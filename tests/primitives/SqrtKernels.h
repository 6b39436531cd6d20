// The square-root kernels for further data types as rows of one table: each operation with its
// two names (the level-independent kernel and the SSE2/SSE3 level's), its element sizes and a
// uniform call, so that one harness runs every name against one reference per operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace primtest
{

enum class SqrtOp
{
    Double,
    ComplexFloat,
    ComplexDouble,
    Int16,
    Uint16,
    Int32ToInt16,
    Int64ToInt16,
    ComplexInt16,
    ScaledComplexInt16,
    ScaledComplexInt16ByDivision
};

// Returns the indicator, 0 for the kernels that return nothing; sf is ignored where there is none.
using SqrtCall = std::int32_t (*) (const void* src, void* dst, std::int32_t len, std::int32_t sf);

struct SqrtName
{
    const char* name;
    SqrtCall call;
};

struct SqrtKernel
{
    SqrtOp op;
    SqrtName names[2];  // level-independent, then SSE2/SSE3
    std::size_t srcBytes, dstBytes, partBytes;  // element sizes; the size of one part (alignment)
    bool isFloat;
    bool hasIndicator;
};

const std::vector<SqrtKernel>& sqrtKernels();
const SqrtKernel& sqrtKernel (SqrtOp op);

} // namespace primtest
