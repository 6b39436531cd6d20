// Square-root kernels for doubles and for complex floats and doubles that every level can run:
// SSE2 operations only, compiled with the SSE2/SSE3 flags. The SSE2/SSE3 level offers the same
// bodies under its own names (sse2/SqrtKernels_sse2.h). Bare loops: no argument checks, counts
// of at least 1 (complex counts pairs), the destination may be the source.
//
// vecSqrtDouble returns non-zero when an input was below zero (its result is NaN; -0.0 gives
// -0.0 and is not reported, nor is a NaN). It leaves the caller's invalid-operation flag as it
// found it and touches no control bit. Ordinary inputs take an estimate refined in double
// precision, within one unit in the last place of the correctly rounded root; zeros,
// subnormals, negatives, infinities and NaNs take the exact root.
//
// The complex kernels give the principal root: real part 0 or more, imaginary part with the
// sign of the input's imaginary part (-0.0 counts as positive). vecSqrtComplexFloat refines
// the reciprocal-square-root estimate; its inputs must keep the halved squared magnitude a
// normal float (parts below about 3.7e19 and magnitudes above about 2^-62, or zero).
// vecSqrtComplexDouble takes exact roots and gives every finite input its root.
#pragma once

#include <cstdint>

std::int32_t vecSqrtDouble (const double* src, double* dst, std::int32_t len);
void vecSqrtComplexFloat (const float* src, float* dst, std::int32_t len);
void vecSqrtComplexDouble (const double* src, double* dst, std::int32_t len);
