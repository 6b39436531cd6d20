// References for the division kernels: for the integer kernels the exact rational quotient in
// 128-bit integers, rounded to nearest with ties to even and saturated; for the float kernels
// the quotient in higher precision and the bound each kernel is held to.
#pragma once

#include "dsp/primitives/detail/WideInt.h"
#include "primitives/DivideKernels.h"

#include <cstdint>
#include <string>

namespace primtest
{

// num * 2^-sf / den (den non-zero), rounded to nearest with ties to even, saturated to lo..hi.
std::int64_t exactScaledQuotient (cantorel_prim::Int128 num, cantorel_prim::Int128 den, std::int32_t sf, std::int64_t lo, std::int64_t hi);

// The expected bytes of element i of an integer kernel (dstBytes of them), from its arrays a
// and b (typed as the kernel's), sf and constant; zero is set when the element's divisor is zero.
void integerReference (DivOp op, const void* a, const void* b, std::size_t i, std::int32_t sf, std::uint32_t constant, void* expected, bool& zero);

// Empty when element i of a float kernel's result (got, dstBytes) agrees with the quotient:
// the zero-divisor values bit for bit in meaning (infinities by sign, NaN), other quotients
// within the kernel's bound; otherwise what is wrong. zero is set as above.
std::string checkFloatElement (DivOp op, const void* a, const void* b, std::size_t i, std::uint32_t constant, const void* got, bool& zero);

// The bounds (see DivideReference.cpp for their derivation).
constexpr double kConstantByFloatRelBound = 3.2 * 0x1p-24;   // relative to the quotient
constexpr double kComplexFloatBound = 8.0 * 0x1p-24;          // times |n| / |d|, per part
constexpr double kDoubleRelBound = 6.0 * 0x1p-53;             // relative, plus the snap's ulps
constexpr double kDoubleSnapUlps = 2.5;
constexpr double kComplexDoubleBound = 8.0 * 0x1p-53;         // times |n| / |d|, per part

} // namespace primtest
