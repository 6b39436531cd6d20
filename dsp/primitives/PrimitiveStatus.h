// Status codes and basic types shared by every processor level of the signal primitives.
// Negative codes are errors (nothing was written), positive ones warnings (every element was
// written); 36 and 37 are probe failures even though they are positive.
#pragma once

#include <cstdint>

using PrimStatus = std::int32_t;

// The 64-bit processor-feature word filled by cpuGetFeatures (bits in CpuFeatures.h).
using CpuFeatureMask = std::uint64_t;

constexpr PrimStatus kPrimOk = 0;

constexpr PrimStatus kPrimErrBadLength = -6;
constexpr PrimStatus kPrimErrNullPointer = -8;
constexpr PrimStatus kPrimErrNoMemory = -9;
constexpr PrimStatus kPrimErrFftOrder = -15;
constexpr PrimStatus kPrimErrFftFlag = -16;
constexpr PrimStatus kPrimErrWrongSpec = -17;

constexpr PrimStatus kPrimWarnNegativeSqrt = 3;
constexpr PrimStatus kPrimWarnZeroDivisor = 6;
constexpr PrimStatus kPrimWarnLnOfZero = 7;
constexpr PrimStatus kPrimWarnLnOfNegative = 8;
constexpr PrimStatus kPrimMathErrDomain = 19;
constexpr PrimStatus kPrimWarnDomain = kPrimMathErrDomain;

constexpr PrimStatus kPrimErrCpuUnsupported = 36;
constexpr PrimStatus kPrimErrNoCacheSize = 37;

// Summation hint of the statistics operations: 1 sums in single-precision blocks, any other
// value in double precision.
constexpr std::int32_t kPrimHintFast = 1;

// Chunk flags of the logarithm kernels: the kind of the first special element met.
constexpr std::int32_t kPrimLnFlagZero = 2;
constexpr std::int32_t kPrimLnFlagNegative = 4;
