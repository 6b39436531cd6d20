/*
 * Registers ten square-root operations as table rows, each pairing its level-independent kernel
 * with the SSE2 kernel behind one SqrtCall signature. Macros wrap each function in a captureless
 * lambda that casts the void pointers to the element types. The lambda passes or drops the scale
 * factor and returns either the kernel's result or 0 as the indicator. Each row also gives source
 * size, destination size, part size, and the float and indicator flags. sqrtKernel looks up a row
 * by operation and throws when none matches.
 */
#include "primitives/SqrtKernels.h"

#include "dsp/primitives/sse/SqrtFloatKernels.h"
#include "dsp/primitives/sse/SqrtScaledKernels.h"
#include "dsp/primitives/sse2/SqrtKernels_sse2.h"

#include <stdexcept>

namespace primtest
{
namespace
{
using I16 = std::int16_t;
using I32 = std::int32_t;
using I64 = std::int64_t;
using U16 = std::uint16_t;

template <typename T> const T* in (const void* p) { return static_cast<const T*> (p); }
template <typename T> T* out (void* p) { return static_cast<T*> (p); }

// RET variants forward the kernel's return as the indicator and VOID variants return 0. Non-SF
// variants cast sf to void because their kernels take none. Lacking captures, the lambdas convert
// to the plain SqrtCall pointer.
#define SQRT_RET(fn, S, D) SqrtName { #fn, [] (const void* s, void* d, I32 n, I32 sf) -> I32 { (void) sf; return fn (in<S> (s), out<D> (d), n); } }
#define SQRT_VOID(fn, S, D) SqrtName { #fn, [] (const void* s, void* d, I32 n, I32 sf) -> I32 { (void) sf; fn (in<S> (s), out<D> (d), n); return 0; } }
#define SQRT_RET_SF(fn, S, D) SqrtName { #fn, [] (const void* s, void* d, I32 n, I32 sf) -> I32 { return fn (in<S> (s), out<D> (d), n, sf); } }
#define SQRT_VOID_SF(fn, S, D) SqrtName { #fn, [] (const void* s, void* d, I32 n, I32 sf) -> I32 { fn (in<S> (s), out<D> (d), n, sf); return 0; } }

} // namespace

const std::vector<SqrtKernel>& sqrtKernels()
{
    // Field order is op, names, srcBytes, dstBytes, partBytes, isFloat, hasIndicator. For example,
    // Int32ToInt16 reads 4-byte elements, writes 2-byte ones and steps offsets by 4.
    static const std::vector<SqrtKernel> table = {
        { SqrtOp::Double, { SQRT_RET (vecSqrtDouble, double, double), SQRT_RET (vecSqrtDoubleKernel_sse2, double, double) }, 8, 8, 8, true, true },
        { SqrtOp::ComplexFloat, { SQRT_VOID (vecSqrtComplexFloat, float, float), SQRT_VOID (vecSqrtComplexKernel_sse2, float, float) }, 8, 8, 4, true, false },
        { SqrtOp::ComplexDouble,
          { SQRT_VOID (vecSqrtComplexDouble, double, double), SQRT_VOID (vecSqrtComplexDoubleKernel_sse2, double, double) }, 16, 16, 8, true, false },
        { SqrtOp::Int16, { SQRT_RET_SF (vecSqrtScaledInt16, I16, I16), SQRT_RET_SF (vecSqrtInt16ScaledKernel_sse2, I16, I16) }, 2, 2, 2, false, true },
        { SqrtOp::Uint16, { SQRT_VOID_SF (vecSqrtScaledUint16, U16, U16), SQRT_VOID_SF (vecSqrtUInt16ScaledKernel_sse2, U16, U16) }, 2, 2, 2, false, false },
        { SqrtOp::Int32ToInt16,
          { SQRT_RET_SF (vecSqrtScaledInt32ToInt16, I32, I16), SQRT_RET_SF (vecSqrtInt32ToInt16ScaledKernel_sse2, I32, I16) }, 4, 2, 4, false, true },
        { SqrtOp::Int64ToInt16,
          { SQRT_RET_SF (vecSqrtScaledInt64ToInt16, I64, I16), SQRT_RET_SF (vecSqrtInt64ToInt16ScaledKernel_sse2, I64, I16) }, 8, 2, 8, false, true },
        { SqrtOp::ComplexInt16, { SQRT_VOID (vecSqrtComplexInt16, I16, I16), SQRT_VOID (vecSqrtComplexInt16Kernel_sse2, I16, I16) }, 4, 4, 2, false, false },
        { SqrtOp::ScaledComplexInt16,
          { SQRT_VOID_SF (vecSqrtScaledComplexInt16, I16, I16), SQRT_VOID_SF (vecSqrtComplexInt16ScaledKernel_sse2, I16, I16) }, 4, 4, 2, false, false },
        { SqrtOp::ScaledComplexInt16ByDivision,
          { SQRT_VOID_SF (vecSqrtScaledComplexInt16ByDivision, I16, I16), SQRT_VOID_SF (vecSqrtComplexInt16ScaledClampKernel_sse2, I16, I16) }, 4, 4, 2,
          false, false },
    };
    // A function-local static, built once on first use and shared by every lookup.
    return table;
}

const SqrtKernel& sqrtKernel (SqrtOp op)
{
    // Linear search over the ten rows; the first match wins.
    for (const SqrtKernel& k : sqrtKernels())
        if (k.op == op)
            return k;
    throw std::logic_error ("no such square-root kernel");
}

} // namespace primtest
