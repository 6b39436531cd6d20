// Scaled integer square-root kernels that every level can run: SSE2 operations only, compiled
// with the SSE2/SSE3 flags. The SSE2/SSE3 level offers the same bodies under its own names
// (sse2/SqrtKernels_sse2.h). Bare loops: no argument checks, counts of at least 1 (complex
// int16 counts pairs), the destination may be the source where the element sizes match.
//
// The real kernels give the square root of max(x, 0) times 2^-sf, rounded to nearest with
// ties to even and saturated (int16 results 0 to 32767, uint16 0 to 65535); they are exact
// for every input and scale factor. The signed ones return non-zero when an input was negative.
//
// The complex int16 kernels give the principal root (real part 0 or more, imaginary part with
// the sign of y, y = 0 counting as positive):
// - vecSqrtComplexInt16 in integers: M = |z| rounded (the one squared magnitude beyond 32 bits,
//   of -32768 - 32768i, taken as 2^31 - 1), P = (M + x) / 2 and Q = (M - x) / 2 rounded up,
//   parts round(sqrt(P)) and round(sqrt(Q)).
// - vecSqrtScaledComplexInt16 in double: sqrt((|z| + x) f) and sqrt((|z| - x) f), f = 2^(-1-2sf).
// - vecSqrtScaledComplexInt16ByDivision in double: the larger part sqrt((|z| + |x|) f), the
//   smaller |y| f divided by it, which keeps its accuracy when |x| dominates.
// Scaled parts are rounded in the current rounding mode and saturated to 16 bits, also beyond
// the 32-bit range.
#pragma once

#include <cstdint>

std::int32_t vecSqrtScaledInt16 (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf);
void vecSqrtScaledUint16 (const std::uint16_t* src, std::uint16_t* dst, std::int32_t len, std::int32_t sf);
std::int32_t vecSqrtScaledInt32ToInt16 (const std::int32_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf);
std::int32_t vecSqrtScaledInt64ToInt16 (const std::int64_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf);

void vecSqrtComplexInt16 (const std::int16_t* src, std::int16_t* dst, std::int32_t len);
void vecSqrtScaledComplexInt16 (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf);
void vecSqrtScaledComplexInt16ByDivision (const std::int16_t* src, std::int16_t* dst, std::int32_t len, std::int32_t sf);
