// Real FFT, AVX level: the size query, the set-up of a record and every table it carries.
// Records built here are read only by the AVX transforms; fftRealFreeSpec and
// fftRealGetWorkSize (FftRealSpec.h) release and query them.
#pragma once

#include "dsp/primitives/FftRealSpec.h"

#include <cstdint>

// Bytes of the record, of the temporary initialisation buffer and of the work area (as
// fftRealGetWorkSize reports it) for an order and flag. The hint is not used.
PrimStatus fftRealGetSizes_avx (std::int32_t order, std::int32_t flag, std::int32_t hint,
                                std::int32_t* specBytes, std::int32_t* initBytes, std::int32_t* workBytes);

// Allocates and builds a record that the library owns; *specOut is written only on success.
PrimStatus fftRealInitSpec_avx (FftRealSpec** specOut, std::int32_t order, std::int32_t flag, std::int32_t hint);

// Builds a record inside specBuffer (aligned up to 32 inside it; it must hold the record
// size), using initBuffer (aligned up to 32) as scratch for the sine table above order 10.
// The record is live (kind 6) only when the call succeeds.
PrimStatus fftRealInitTables_avx (FftRealSpec** specOut, std::int32_t order, std::int32_t flag, std::int32_t hint,
                                  void* specBuffer, void* initBuffer);

// Clears bytes at ptr: null gives -8, bytes < 1 gives -6.
PrimStatus vecZeroBytes_avx (void* ptr, std::int32_t bytes);

// Size contributions of the large-order plan of complex order m, added to the three counts.
void fftLargeOrderSizes_avx (std::int32_t m, std::int64_t* specBytes, std::int64_t* initBytes, std::int64_t* workBytes);
void fftLargeOrderSizesLevel_avx (std::int32_t m, std::int32_t depth, std::int64_t* specBytes,
                                  std::int64_t* initBytes, std::int64_t* workBytes);

// Row bits R and block bits P of the large-order plan, indexed by complex order (19 to 28).
extern const std::int32_t kFftLargeRowBits[29];
extern const std::int32_t kFftLargeBlockBits[29];

// Table builders. S is the quarter-wave sine table of base order a (kFftStaticSineTable with
// a = 10 up to order 10). Each returns the address behind what it wrote rounded up to 32.
float* fftBuildSineTable_avx (std::int32_t order, float* dst);
float* fftBuildRealPostTable_avx (std::int32_t order, const float* S, std::int32_t a, float* dst);
float* fftBuildRealPreTable_avx (std::int32_t order, const float* S, std::int32_t a, float* dst);
float* fftBuildRadixTwiddles_avx (std::int32_t m, const float* S, std::int32_t a, float* dst);
void* fftBuildLargeOrderTables_avx (FftRealSpec* spec, std::int32_t m, const float* S, std::int32_t a, void* dst);
void* fftBuildLargeOrderLevel_avx (FftRealSpec* spec, std::int32_t m, const float* S, std::int32_t a,
                                   std::int32_t depth, void* dst);

// The stages of the radix kernels after their first pass, in order: the radix (4 or 8) and
// the number of bits already combined before the stage. Returns the number of stages.
struct FftRadixStage
{
    std::int32_t radix;
    std::int32_t off;
};
constexpr std::int32_t kFftMaxRadixStages = 9;
std::int32_t fftRadixStagePlan_avx (std::int32_t m, FftRadixStage* stages);
