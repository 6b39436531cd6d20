// Scaled integer division kernels that every level can run: SSE2 operations only, compiled
// with the SSE2/SSE3 flags. The SSE2/SSE3 level offers the same bodies under its own names
// (sse2/DivideKernels_sse2.h). Bare loops: no argument checks, counts of at least 1 (complex
// int16 counts pairs), the destination may be the dividend.
//
// Every result is the exact quotient times 2^-sf, rounded in the current rounding mode (to
// nearest, ties to even, unless the caller changed it) and saturated to the destination type.
// Vector-by-vector kernels take the divisors first and return non-zero when a divisor was zero;
// such an element gives the type's maximum for a positive dividend, its minimum for a negative
// one and 0 for a zero dividend (complex int16: 0 + 0i). The constant divisors of the
// by-constant kernels must not be zero. Complex int16 parts whose numerator is +2^31 are exact
// like any other (at sf -16 over -32768 - 32768i that is 2^16, saturated to 32767).
#pragma once

#include <cstdint>

std::int32_t vecDivideScaledInt16 (const std::int16_t* divisor, const std::int16_t* dividend, std::int16_t* dst, std::int32_t len, std::int32_t sf);
std::int32_t vecDivideScaledComplexInt16 (const std::int16_t* divisor, const std::int16_t* dividend, std::int16_t* dst, std::int32_t len, std::int32_t sf);
std::int32_t vecDivideScaledInt32ByInt16 (const std::int16_t* divisor, const std::int32_t* dividend, std::int16_t* dst, std::int32_t len, std::int32_t sf);
std::int32_t vecDivideScaledInt32 (const std::int32_t* divisor, const std::int32_t* dividend, std::int32_t* dst, std::int32_t len, std::int32_t sf);
std::int32_t vecDivideScaledUint8 (const std::uint8_t* divisor, const std::uint8_t* dividend, std::uint8_t* dst, std::int32_t len, std::int32_t sf);

// dst = src / c * 2^-sf. The complex constant is packed with its real part in the low 16 bits.
void vecDivideConstantScaledInt16 (const std::int16_t* src, std::int16_t c, std::int16_t* dst, std::int32_t len, std::int32_t sf);
void vecDivideConstantScaledComplexInt16 (const std::int16_t* src, std::uint32_t c, std::int16_t* dst, std::int32_t len, std::int32_t sf);
void vecDivideConstantScaledUint8 (const std::uint8_t* src, std::uint8_t c, std::uint8_t* dst, std::int32_t len, std::int32_t sf);

// dst = c / src, rounded, 0 to 65535; a zero divisor gives 65535 (also for c = 0) and makes the
// result non-zero.
std::int32_t vecDivideConstantByVectorUint16 (const std::uint16_t* src, std::uint16_t c, std::uint16_t* dst, std::int32_t len);
