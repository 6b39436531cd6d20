// Division kernels for float, complex float, double and complex double data that every level
// can run: SSE2 operations only, compiled with the SSE2/SSE3 flags. The SSE2/SSE3 level offers
// the same bodies under its own names (sse2/DivideKernels_sse2.h). Bare loops: no argument
// checks, counts of at least 1 (complex counts are complex elements), the destination may be
// the dividend. Each returns 0, or non-zero when it met a zero divisor.
#pragma once

#include <cstdint>

// dst[i] = c / src[i]; arrays at any byte address. 1 when some src[i] was +0 or -0: such an
// element gives +inf for c > 0, -inf for c < 0 and NaN for c zero or NaN.
std::int32_t vecDivideConstantByVector (const float* src, const float* pC, float* dst, std::int32_t len);

// dst[i] = dividend[i] / divisor[i], interleaved (re, im). Non-zero when some divisor was
// 0 + 0i; such an element gives (NaN, NaN).
std::int32_t vecDivideComplexFloat (const float* divisor, const float* dividend, float* dst, std::int32_t len);
std::int32_t vecDivideComplexDouble (const double* divisor, const double* dividend, double* dst, std::int32_t len);

// dst[i] = dividend[i] / divisor[i]. 1 when some divisor was zero: +inf or -inf by the sign of
// the dividend, NaN for a zero or NaN dividend (also when another divisor of its step is
// infinite or NaN). Quotients of the eight-element step are rounded to a multiple of four units
// in the last place.
std::int32_t vecDivideDouble (const double* divisor, const double* dividend, double* dst, std::int32_t len);
