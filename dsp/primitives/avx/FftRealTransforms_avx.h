// Real FFT of the AVX level: a real signal of N = 2^order samples to its packed spectrum
// (X[0], X[N/2], then Re and Im of X[1] to X[N/2 - 1]) and back, with a record built by
// fftRealInitSpec_avx or fftRealInitTables_avx.
#pragma once

#include "dsp/primitives/FftRealSpec.h"

// src and dst hold N floats at any 4-byte alignment and may be the same array; src is not
// written otherwise. work: the caller's work area of fftRealGetWorkSize bytes, used from its
// first multiple of 32 on, or null to have the call allocate (and free) its own.
//
// Statuses: -8 null spec, then -17 a record that is not live, then -8 null src or dst; -9 when
// the call must allocate a work area and cannot. On an error nothing is written.
PrimStatus fftRealForward_avx (const float* src, float* dst, const FftRealSpec* spec, void* work);

// The forward transform of src whose samples from nonzeroLength on are zero (a length of N or
// more: none are). The result is fftRealForward_avx's, except that a -0 may come out +0: the
// radix kernels leave out the arithmetic on the zeros where they can. -6 for a negative length,
// after the checks above.
PrimStatus fftRealForwardPadded_avx (const float* src, float* dst, const FftRealSpec* spec, void* work,
                                     std::int32_t nonzeroLength);

// Packed spectrum to signal; without scaling (flag 8) it returns N times the signal.
PrimStatus fftRealInverse_avx (const float* src, float* dst, const FftRealSpec* spec, void* work);
