/*
 * Builds one static table that adapts every division entry point to the single DivCall signature,
 * so the harness can call both names of an operation the same way. Each row gives the operation,
 * its two named callables, then aBytes, bBytes and dstBytes, then the scaled, isFloat and
 * hasIndicator flags, in the order of DivKernel's fields. The constant arrives as a raw 32-bit
 * word, and each row reinterprets it: as float bits, as a narrowed integer, or as the packed
 * complex pair passed on unchanged. divideKernel finds a row by a linear search of that table.
 */
#include "primitives/DivideKernels.h"

#include "dsp/primitives/sse/DivideFloatKernels.h"
#include "dsp/primitives/sse/DivideScaledKernels.h"
#include "dsp/primitives/sse2/DivideKernels_sse2.h"

#include <cstring>
#include <stdexcept>

namespace primtest
{
namespace
{
using I16 = std::int16_t;
using I32 = std::int32_t;
using U8 = std::uint8_t;
using U16 = std::uint16_t;
using U32 = std::uint32_t;

// These casts only retype the uniform void pointers. The address is kept as it is, so the
// misaligned offsets the harness picks reach the kernel unchanged.
template <typename T> const T* in (const void* p) { return static_cast<const T*> (p); }
template <typename T> T* out (void* p) { return static_cast<T*> (p); }

// Copies the bits rather than converting the integer value, so the kernel gets exactly the float
// whose bits makeData stored in the constant.
inline float floatOf (U32 bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

// A captureless lambda converts to the plain DivCall function pointer the table stores. The (void)
// casts silence unused-parameter warnings, because each body uses only some of the six parameters.
// The body must return the kernel's indicator itself.
#define DIV_CALL(body) [] (const void* a, const void* b, void* d, I32 n, I32 sf, U32 c) -> I32 { (void) a; (void) b; (void) sf; (void) c; body; }
// For kernels that return nothing: the body runs and the wrapper returns 0. Rows built this way
// have hasIndicator false, so that 0 is never compared against the data.
#define DIV_VOID(body) [] (const void* a, const void* b, void* d, I32 n, I32 sf, U32 c) -> I32 { (void) b; (void) c; body; return 0; }
#define DIV_NAME(fn, body) DivName { #fn, DIV_CALL (return fn body) }

} // namespace

// A function-local static, built on the first call and alive for the rest of the program, so the
// references divideKernel hands out stay valid. ConstantByFloat passes the address of a local
// float that lives for the whole call. ByConstantComplexInt16 forwards the packed word as it
// stands, while the other constant rows narrow it to the kernel's element type.
const std::vector<DivKernel>& divideKernels()
{
    static const std::vector<DivKernel> table = {
        { DivOp::ConstantByFloat,
          { { "vecDivideConstantByVector", DIV_CALL (const float f = floatOf (c); return vecDivideConstantByVector (in<float> (a), &f, out<float> (d), n)) },
            { "vecDivideConstantByVectorKernel_sse2",
              DIV_CALL (const float f = floatOf (c); return vecDivideConstantByVectorKernel_sse2 (in<float> (a), &f, out<float> (d), n)) } },
          4, 0, 4, false, true, true },
        { DivOp::ComplexFloat,
          { { "vecDivideComplexFloat", DIV_CALL (return vecDivideComplexFloat (in<float> (a), in<float> (b), out<float> (d), n)) },
            { "vecDivideComplexKernel_sse2", DIV_CALL (return vecDivideComplexKernel_sse2 (in<float> (a), in<float> (b), out<float> (d), n)) } },
          8, 8, 8, false, true, true },
        { DivOp::Double,
          { { "vecDivideDouble", DIV_CALL (return vecDivideDouble (in<double> (a), in<double> (b), out<double> (d), n)) },
            { "vecDivideDoubleKernel_sse2", DIV_CALL (return vecDivideDoubleKernel_sse2 (in<double> (a), in<double> (b), out<double> (d), n)) } },
          8, 8, 8, false, true, true },
        { DivOp::ComplexDouble,
          { { "vecDivideComplexDouble", DIV_CALL (return vecDivideComplexDouble (in<double> (a), in<double> (b), out<double> (d), n)) },
            { "vecDivideComplexDoubleKernel_sse2", DIV_CALL (return vecDivideComplexDoubleKernel_sse2 (in<double> (a), in<double> (b), out<double> (d), n)) } },
          16, 16, 16, false, true, true },
        { DivOp::Int16,
          { { "vecDivideScaledInt16", DIV_CALL (return vecDivideScaledInt16 (in<I16> (a), in<I16> (b), out<I16> (d), n, sf)) },
            { "vecDivideInt16ScaledKernel_sse2", DIV_CALL (return vecDivideInt16ScaledKernel_sse2 (in<I16> (a), in<I16> (b), out<I16> (d), n, sf)) } },
          2, 2, 2, true, false, true },
        { DivOp::ComplexInt16,
          { { "vecDivideScaledComplexInt16", DIV_CALL (return vecDivideScaledComplexInt16 (in<I16> (a), in<I16> (b), out<I16> (d), n, sf)) },
            { "vecDivideComplexInt16ScaledKernel_sse2", DIV_CALL (return vecDivideComplexInt16ScaledKernel_sse2 (in<I16> (a), in<I16> (b), out<I16> (d), n, sf)) } },
          4, 4, 4, true, false, true },
        { DivOp::Int32ByInt16,
          { { "vecDivideScaledInt32ByInt16", DIV_CALL (return vecDivideScaledInt32ByInt16 (in<I16> (a), in<I32> (b), out<I16> (d), n, sf)) },
            { "vecDivideInt32ByInt16ScaledKernel_sse2", DIV_CALL (return vecDivideInt32ByInt16ScaledKernel_sse2 (in<I16> (a), in<I32> (b), out<I16> (d), n, sf)) } },
          2, 4, 2, true, false, true },
        { DivOp::Int32,
          { { "vecDivideScaledInt32", DIV_CALL (return vecDivideScaledInt32 (in<I32> (a), in<I32> (b), out<I32> (d), n, sf)) },
            { "vecDivideInt32ScaledKernel_sse2", DIV_CALL (return vecDivideInt32ScaledKernel_sse2 (in<I32> (a), in<I32> (b), out<I32> (d), n, sf)) } },
          4, 4, 4, true, false, true },
        { DivOp::Uint8,
          { { "vecDivideScaledUint8", DIV_CALL (return vecDivideScaledUint8 (in<U8> (a), in<U8> (b), out<U8> (d), n, sf)) },
            { "vecDivideUInt8ScaledKernel_sse2", DIV_CALL (return vecDivideUInt8ScaledKernel_sse2 (in<U8> (a), in<U8> (b), out<U8> (d), n, sf)) } },
          1, 1, 1, true, false, true },
        { DivOp::ByConstantInt16,
          { { "vecDivideConstantScaledInt16", DIV_VOID (vecDivideConstantScaledInt16 (in<I16> (a), static_cast<I16> (c), out<I16> (d), n, sf)) },
            { "vecDivideByConstantInt16ScaledKernel_sse2", DIV_VOID (vecDivideByConstantInt16ScaledKernel_sse2 (in<I16> (a), static_cast<I16> (c), out<I16> (d), n, sf)) } },
          2, 0, 2, true, false, false },
        { DivOp::ByConstantComplexInt16,
          { { "vecDivideConstantScaledComplexInt16", DIV_VOID (vecDivideConstantScaledComplexInt16 (in<I16> (a), c, out<I16> (d), n, sf)) },
            { "vecDivideByConstantComplexInt16ScaledKernel_sse2", DIV_VOID (vecDivideByConstantComplexInt16ScaledKernel_sse2 (in<I16> (a), c, out<I16> (d), n, sf)) } },
          4, 0, 4, true, false, false },
        { DivOp::ByConstantUint8,
          { { "vecDivideConstantScaledUint8", DIV_VOID (vecDivideConstantScaledUint8 (in<U8> (a), static_cast<U8> (c), out<U8> (d), n, sf)) },
            { "vecDivideByConstantUInt8ScaledKernel_sse2", DIV_VOID (vecDivideByConstantUInt8ScaledKernel_sse2 (in<U8> (a), static_cast<U8> (c), out<U8> (d), n, sf)) } },
          1, 0, 1, true, false, false },
        { DivOp::ConstantByUint16,
          { { "vecDivideConstantByVectorUint16", DIV_CALL (return vecDivideConstantByVectorUint16 (in<U16> (a), static_cast<U16> (c), out<U16> (d), n)) },
            { "vecDivideConstantByVectorUInt16Kernel_sse2",
              DIV_CALL (return vecDivideConstantByVectorUInt16Kernel_sse2 (in<U16> (a), static_cast<U16> (c), out<U16> (d), n)) } },
          2, 0, 2, false, false, true },
    };
    // Returns a reference to the static, so callers share the one table and never copy it.
    return table;
}

// A linear search over the 13 rows that returns the first row whose op matches. The rows follow
// DivOp's order, but nothing here relies on that.
const DivKernel& divideKernel (DivOp op)
{
    for (const DivKernel& k : divideKernels())
        if (k.op == op)
            return k;
    // Reached only for an op that has no row. The harness and opName both look kernels up through
    // here, so such an op fails its test with this exception.
    throw std::logic_error ("no such division kernel");
}

} // namespace primtest
