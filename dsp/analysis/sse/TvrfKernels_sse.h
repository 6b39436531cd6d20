// The toolkit's own SSE code (compiled with the SSE2/SSE3 level's flags, so it runs on any
// processor level): three entries that every processor level installs, and the sine and
// cosine body of the SSE levels.
#pragma once

#include <cstdint>

namespace tvrfsse
{
// acc += a * b for packed spectra of n complex positions (n even, at least 2): DC and
// Nyquist as real products, bins 1 to n-1 as complex products, rounded as the portable
// level rounds them.
int addProductSpectrum (float* acc, const float* a, const float* b, int n);

// The packed spectrum's conjugate in place: the sign of every bin's imaginary part flipped
// (floats 3, 5, 7, ...), DC and Nyquist untouched.
int conjugateSpectrum (float* srcDst, int numFloats);

// dst[i] = src[i] wrapped into [-pi, pi] by whole turns, as the AVX level does it (values
// strictly inside stay; the floor of a negative quotient is its truncation minus one).
int wrapPhase (float* dst, const float* src, int n);

// A level's large-argument sine and cosine of src[index] (vecSinCosLargeArg_sse4 or _sse2).
using SinCosLargeArg = void (*) (std::int32_t index, const float* src, float* sinDst, float* cosDst, std::int32_t* status);

// sinDst[i], cosDst[i] = sine and cosine of src[i] for the SSE levels: blocks of eight in
// double by a pi/2 reduction, and every element of a block holding one above 10000 in
// magnitude (or infinite or NaN) through largeArg, as each of the last n mod 8 under the same
// test. Pointers are checked first (-8), then the length (-6); 19 when an element was
// infinite (both its results NaN). src may be either destination.
int sinCos (float* sinDst, float* cosDst, const float* src, int n, SinCosLargeArg largeArg);
} // namespace tvrfsse
