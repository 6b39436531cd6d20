// References for the square-root kernels: for the real integer kernels the exact integer root,
// rounded to nearest with ties to even and saturated; for the complex int16 kernels the integer
// model (unscaled) and double models of the scaled formulas; for the float kernels the root in
// long double and the bound each kernel is held to.
#pragma once

#include "primitives/SqrtKernels.h"

#include <cstdint>
#include <string>

namespace primtest
{

// sqrt(x) * 2^-sf rounded to nearest with ties to even, at most hi (hi <= 65535).
std::int64_t exactScaledRoot (std::uint64_t x, std::int32_t sf, std::int64_t hi);

// The unscaled complex int16 root in integers: M = |z| rounded (2^31 taken as 2^31 - 1),
// halves (M + x) / 2 and (M - x) / 2 rounded up, each part's root rounded.
void complexInt16Model (int x, int y, int& re, int& im);

// The scaled complex int16 roots as their formulas in double, each part rounded to nearest and
// saturated to 16 bits.
void scaledComplexInt16Model (int x, int y, std::int32_t sf, bool byDivision, int& re, int& im);

// The expected bytes of element i of an integer kernel; negative is set when its input is.
void integerReference (SqrtOp op, const void* src, std::size_t i, std::int32_t sf, void* expected, bool& negative);

// Empty when element i of a float kernel's result agrees with the root (the double kernel within
// one unit in the last place, special inputs exactly; complex parts within the kernel's bound
// times the root's magnitude); otherwise what is wrong. negative is set for a negative double.
std::string checkFloatElement (SqrtOp op, const void* src, std::size_t i, const void* got, bool& negative);

// Per part, times sqrt(|z|) (see SqrtReference.cpp for their derivation).
constexpr double kComplexFloatBound = 12.0 * 0x1p-24;
constexpr double kComplexDoubleBound = 8.0 * 0x1p-53;

// The principal root in long double.
void principalRoot (long double x, long double y, long double& re, long double& im);

} // namespace primtest
