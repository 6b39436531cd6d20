// Sine and cosine of single-precision arrays, the math-error hook and the tables of the
// large-argument reduction (shared by every processor level).
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>

// Math-error codes understood by the hook.
constexpr std::int32_t kPrimMathErrOverflow = 12;
constexpr std::int32_t kPrimMathErrUnderflow = 17;
constexpr std::int32_t kPrimMathErrSingularity = 18;
// kPrimMathErrDomain (19) is in PrimitiveStatus.h: it is also vecSinCos_avx's status.

// sinDst[i] = sin (src[i]), cosDst[i] = cos (src[i]). The length is tested before the
// pointers: len < 1 gives -6 even with null pointers, then a null pointer -8. An infinite
// element gives the NaN 0xFFC00000 in both results, raises the invalid flag and makes the
// status 19; NaN elements give quiet NaNs and leave the status alone. src may be either
// destination. Blocks of eight holding an element above 10000 in magnitude are reduced
// exactly from the bits of 1/(2 pi); results of the two paths may differ by one ulp.
PrimStatus vecSinCos_avx (const float* src, float* sinDst, float* cosDst, std::int32_t len);

// Raises the floating-point exception flag that matches code (12 overflow, 17 underflow,
// 18 division by zero, 19 invalid); other codes raise nothing. Reads no other argument.
void primMathErrorHook_avx (std::int32_t code, std::int32_t index, const float* src1, const float* src2,
                            float* dst1, float* dst2, const char* name);

// W(E) = floor (2^(E-54) / (2 pi)) mod 2^96 for every biased exponent E, most significant
// 32-bit word first.
extern const std::uint32_t kPrimInvTwoPiWindows[256][3];

// For a_j = 2 pi j / 256: cosLo, sinHi, sinLo, cosHi. sinHi + sinLo is sin a_j to about 48
// bits; cosHi is a signed power of two (the one nearest to cos a_j) and cosLo the rest.
extern const float kPrimSinCosTable256[256][4];

// ---- SSE levels -------------------------------------------------------------------------------
// The large-argument sine and cosine of the SSE4.2 (_sse4) and SSE2/SSE3 (_sse2) levels, one
// element per call, bit for bit the same at both levels.

// A reduced argument as a double-double: hi + lo, |hi| at most about pi/4.
struct ReducedAngle
{
    double hi, lo;
};

// sinDst[index], cosDst[index] = sine and cosine of src[index], computed in double with an
// exact reduction and rounded once. An infinite element gives 0xFFC00000 in both, raises the
// invalid flag and stores 19 into *status; NaN gives the quieted NaN; *status stays otherwise.
void vecSinCosLargeArg_sse4 (std::int32_t index, const float* src, float* sinDst, float* cosDst, std::int32_t* status);
void vecSinCosLargeArg_sse2 (std::int32_t index, const float* src, float* sinDst, float* cosDst, std::int32_t* status);

// x - n pi/2 as out->hi + out->lo within pi/4, for finite |x| >= 2^17; returns n mod 4.
std::int32_t vecSinCosReduce_sse4 (double x, ReducedAngle* out);
std::int32_t vecSinCosReduce_sse2 (double x, ReducedAngle* out);

// Raises the exception flag of code (12 overflow, 17 underflow, 18 division by zero, 19
// invalid) with one double operation; other codes do nothing.
void vecSinCosSignal_sse4 (std::int32_t code);
void vecSinCosSignal_sse2 (std::int32_t code);

// j pi/32 for j = 0 to 63: Clo, Shi, Slo, Chi (Chi a signed power of two or zero, Chi + Clo
// the cosine, Shi + Slo the sine).
extern const double kPrimSinCosTable[64][4];
// Entry i (1 to 49): the i-th 25 bits of 4/pi, scaled so that the table sums to 4/pi 2^200.
extern const double kPrimFourOverPiChunks[50];
