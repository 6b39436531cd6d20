// Real FFT of the sse4 level: the size query, the set-up of a record and every table it
// carries. Records built here are read only by this level's transforms; fftRealFreeSpec and
// fftRealGetWorkSize (FftRealSpec.h) release and query them.
#pragma once

#include "dsp/primitives/FftRealSpec.h"

#include <cstdint>

// Bytes of the record, of the temporary initialisation block and of the work area (as
// fftRealGetWorkSize reports it) for any order 0 to 29. The hint is not used.
PrimStatus fftRealGetSizes_sse4 (std::int32_t order, std::int32_t flag, std::int32_t hint, std::int32_t* specBytes,
                                 std::int32_t* initBytes, std::int32_t* workBytes);

// Allocates and builds a record that the library owns; *specOut is written only on success.
PrimStatus fftRealInitSpec_sse4 (FftRealSpec** specOut, std::int32_t order, std::int32_t flag, std::int32_t hint);

// Builds a record inside specBlock (aligned up to 32 inside it), with initBlock (aligned up to
// 32) as room for the sine table above order 10. The record is live (kind 6) only on success.
PrimStatus fftRealInitTables_sse4 (FftRealSpec** specOut, std::int32_t order, std::int32_t flag, std::int32_t hint,
                                   void* specBlock, void* initBlock);

// Clears bytes at ptr: null gives -8, bytes < 1 gives -6.
PrimStatus vecZeroBytes_sse4 (void* ptr, std::int32_t bytes);

// Table builders. S is the quarter-wave sine table of exponent s (kFftStaticSineTable with
// s = 10 up to order 10). Each returns the address behind what it wrote rounded up to 32.
float* fftBuildSineTable_sse4 (std::int32_t order, float* dst);
float* fftBuildRealPostTable_sse4 (std::int32_t order, const float* S, std::int32_t s, float* dst);
float* fftBuildRealPreTable_sse4 (std::int32_t order, const float* S, std::int32_t s, float* dst);
// dst + 8 * 2^m bytes, or dst for m <= 3.
float* fftBuildRadixTwiddles_sse4 (std::int32_t m, const float* S, std::int32_t s, float* dst);

// The table and work sizes of the large-order method of complex order m, added to the counts.
void fftLargeTableSizes_sse4 (std::int32_t m, std::int64_t* specBytes, std::int64_t* initBytes, std::int64_t* workBytes);
void fftLargeTableSizesCore_sse4 (std::int32_t m, std::int32_t depth, std::int64_t* specBytes, std::int64_t* initBytes,
                                  std::int64_t* workBytes);

// The large-order builders: the permutation lists at dst, then the twiddles from depth 0;
// the twiddles of one depth (innermost radix twiddles or the next depth first, then the level
// table, whose start + 4 2^m bytes is returned). Both set the record's table pointers and
// workBytes. scratch is passed along and not used.
void* fftBuildLargeTables_sse4 (FftRealSpec* spec, std::int32_t m, const float* S, std::int32_t s, void* dst,
                              void* scratch);
float* fftBuildLargeTwiddles_sse4 (FftRealSpec* spec, std::int32_t m, const float* S, std::int32_t s, std::int32_t depth,
                                  float* dst, void* scratch);

// Row bits V and tile bits B of the large-order plan, indexed by complex order m (this
// level's own values; no other level reads them).
extern const std::int32_t kFftLargeRowBits_sse4[29];
extern const std::int32_t kFftLargeTileBits_sse4[29];
