// Two-level complex FFT of n = 8c points at the SSE4.2 level (c = 64 to 131072): two decimated
// calls give the eight c-point spectra Z_j of the phases x[8t + j], four per call, and one
// radix-8 combine pass joins them. Bare kernels: no checks, no status; nothing calls them yet.
//
// Spectra buffer: eight spectra of c positions in split blocks (per four positions their four
// real parts, then their four imaginary parts), Z_j at positions j c onward. Tables: the radix
// twiddle table of 8c (its start is the table of c, which serves stage 1 alone) and the
// bit-reverse table of c (fftBuildBitReverseTable of log2 c). The combine pass reads the part
// of the table of 8c that follows the table of c: floats 2c - 8 onward.
//
// A complete forward transform of interleaved x into X:
//   fftComplexDecimatedForward_sse4 (x, S, c, tw, rev, work);
//   fftComplexDecimatedForward_sse4 (x + 8, S + 8 * c, c, tw, rev, work);   // four positions on
//   fftComplexCombineRadix8Forward_sse4 (S, X, c, c, tw + 2 * c - 8);       // X may be S
#pragma once

#include <cstddef>
#include <cstdint>

// Stage 1 from interleaved values: Z_0 to Z_3 of the phases 8t to 8t + 3 relative to src, into
// dst (4c positions, any alignment; it may be src). work: 32c bytes, 16-byte aligned, used unless
// dst is apart from src and 16-byte aligned.
void fftComplexDecimatedForward_sse4 (const float* src, float* dst, std::uint64_t c, const float* twiddles,
                                      const std::int32_t* bitReverseTable, float* work);
void fftComplexDecimatedInverse_sse4 (const float* src, float* dst, std::uint64_t c, const float* twiddles,
                                      const std::int32_t* bitReverseTable, float* work);

// Stage 1 from two arrays; out (16-byte aligned, not overlapping the sources) is also the working
// buffer.
void fftComplexDecimatedForwardSplit_sse4 (const float* srcRe, const float* srcIm, float* out, std::uint64_t c,
                                           const float* twiddles, const std::int32_t* bitReverseTable);
void fftComplexDecimatedInverseSplit_sse4 (const float* srcRe, const float* srcIm, float* out, std::uint64_t c,
                                           const float* twiddles, const std::int32_t* bitReverseTable);

// Stage 2: for k below count (a positive multiple of 4, at most a) and s = 0 to 7, output
// position k + s a from spectrum positions k + q a. spectra: 16-byte aligned. The interleaved
// destination may be the spectra buffer itself.
void fftComplexCombineRadix8Forward_sse4 (const float* spectra, float* dst, std::uint64_t a, std::uint64_t count,
                                          const float* twiddles);
void fftComplexCombineRadix8Inverse_sse4 (const float* spectra, float* dst, std::uint64_t a, std::uint64_t count,
                                          const float* twiddles);
void fftComplexCombineRadix8ForwardSplit_sse4 (const float* spectra, float* dstRe, float* dstIm, std::uint64_t a,
                                               std::int32_t count, const float* twiddles);
void fftComplexCombineRadix8InverseSplit_sse4 (const float* spectra, float* dstRe, float* dstIm, std::uint64_t a,
                                               std::int32_t count, const float* twiddles);
