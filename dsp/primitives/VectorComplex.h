// Operations on interleaved complex values (real part first) and on packed real spectra,
// AVX level. Pointers are tested first (-8), then the length (-6, below 1).
#pragma once

#include "dsp/primitives/PrimitiveStatus.h"

#include <cstdint>

// dst[k] = |src[k]| for len complex values; dst may be src. Values whose squared magnitude
// overflows or falls below the normal range are computed in double precision.
PrimStatus vecMagnitudeComplex_avx (const float* src, float* dst, std::int32_t len);

// dst[k] = the phase angle of src[k] in radians, -pi to pi; dst may be src. Leaves the
// invalid and underflow flags of MXCSR clear (both are cleared when either was set).
PrimStatus vecPhaseComplex_avx (const float* src, float* dst, std::int32_t len);

// srcDst = src * srcDst as packed real spectra of len numbers: element 0 (DC) real, element
// 1 (Nyquist) real when len is even, the rest complex pairs.
PrimStatus vecMultiplyPackedSpectrum_avx (const float* src, float* srcDst, std::int32_t len);

// The same at the SSE4.2 and SSE2/SSE3 levels.
PrimStatus vecMultiplyPackedSpectrum_sse4 (const float* src, float* srcDst, std::int32_t len);
PrimStatus vecMultiplyPackedSpectrum_sse2 (const float* src, float* srcDst, std::int32_t len);

// srcDst = conj(src) * srcDst as packed real spectra, src left alone: bit for bit what
// conjugating src in place and then vecMultiplyPackedSpectrum give, without touching src.
PrimStatus vecMultiplyConjPackedSpectrum_avx (const float* src, float* srcDst, std::int32_t len);
PrimStatus vecMultiplyConjPackedSpectrum_sse4 (const float* src, float* srcDst, std::int32_t len);
PrimStatus vecMultiplyConjPackedSpectrum_sse2 (const float* src, float* srcDst, std::int32_t len);

// Magnitude and phase at the SSE4.2 and SSE2/SSE3 levels: the AVX contracts, bit for bit the
// same at both SSE levels.
PrimStatus vecMagnitudeComplex_sse4 (const float* src, float* dst, std::int32_t len);
PrimStatus vecPhaseComplex_sse4 (const float* src, float* dst, std::int32_t len);
PrimStatus vecMagnitudeComplex_sse2 (const float* src, float* dst, std::int32_t len);
PrimStatus vecPhaseComplex_sse2 (const float* src, float* dst, std::int32_t len);
