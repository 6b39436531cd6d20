// Set-up of the SSE4.2-level real FFT: radix method up to order 18, the large-order method from
// 19; one-level post and pre tables up to order 20 as pairs with the higher bin first,
// two-level tables from 21.
#include "dsp/primitives/sse4/FftRealSetup_sse4.h"

#include "dsp/primitives/detail/FftMemoryTesting.h"
#include "dsp/primitives/detail/PointerAlignment.h"
#include "dsp/primitives/sse4/ArithmeticKernels_sse4.h"
#include "dsp/primitives/sse4/FftRadixKernels_sse4.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>

// Row bits V and tile bits B of the large-order plan by complex order m (0 below the method).
const std::int32_t kFftLargeRowBits_sse4[29] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8 };
// Both tables have 29 entries, for m = 0 to 28. The first nonzero entry is at m = 18, which is
// real order 19 (h = N/2, so m = order - 1). Row bits step from 4 to 8 and tile bits from 10 to 14
// at m = 20.
const std::int32_t kFftLargeTileBits_sse4[29] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 14, 14, 14, 14, 14, 14, 14, 14, 14 };

namespace cantorel_fft_sse4
{
namespace
{
// kTwoLevelFrom = 21 agrees with the real passes' threshold: order 21 has h = 2^20, the half
// length from which they read two-level tables.
struct Level
{
    static constexpr std::int32_t kLargestRadixOrder = 18;
    static constexpr std::int32_t kTwoLevelFrom = 21;
    static constexpr std::int32_t kRecursionFrom = 18;
    static constexpr std::int32_t kWholeArrayPermutationUpTo = 18;
    static constexpr std::int32_t kWorkAtLeast64KFrom = 19;
    // Indexes the tables directly, so m must lie in 0 to 28.
    static std::int32_t rowBits (std::int32_t m) { return kFftLargeRowBits_sse4[m]; }
    static std::int32_t tileBits (std::int32_t m) { return kFftLargeTileBits_sse4[m]; }
    static std::int32_t plan (std::int32_t m, std::int32_t* radices) { return fftRadixPlan_sse4 (m, radices); }
    static void zeroKernel (void* p, std::int32_t bytes) { vecZeroKernel_sse4 (p, bytes); }

    // Pairs of entries, the higher bin first: bins 2, 1, 4, 3, ...
    static constexpr std::int32_t kSecondComponentOffset = 1;
    // Gives the float offset of a bin's (x, y) pair. Bins 1, 2, 3, 4 give (bin - 1) ^ 1 = 1, 0, 3,
    // 2, so offsets 2, 0, 6, 4. The subtraction is unsigned, so bin must be at least 1.
    static float* tableEntry (float* table, std::uint64_t bin) { return table + 2 * ((bin - 1) ^ 1); }
};
#include "dsp/primitives/detail/FftRealSetupSse.inl"
} // namespace
} // namespace cantorel_fft_sse4

using namespace cantorel_fft_sse4;

PrimStatus fftRealGetSizes_sse4 (std::int32_t order, std::int32_t flag, std::int32_t, std::int32_t* specBytes,
                                 std::int32_t* initBytes, std::int32_t* workBytes)
{
    // The hint argument is not passed on; getSizes receives only order and flag.
    return getSizes (order, flag, specBytes, initBytes, workBytes);
}

PrimStatus fftRealInitSpec_sse4 (FftRealSpec** specOut, std::int32_t order, std::int32_t flag, std::int32_t hint)
{
    return initSpec (specOut, order, flag, hint);
}

PrimStatus fftRealInitTables_sse4 (FftRealSpec** specOut, std::int32_t order, std::int32_t flag, std::int32_t hint,
                                   void* specBlock, void* initBlock)
{
    return initTables (specOut, order, flag, hint, specBlock, initBlock);
}

// The status codes for a null pointer or a non-positive size come from zeroBytes.
PrimStatus vecZeroBytes_sse4 (void* ptr, std::int32_t bytes)
{
    return zeroBytes (ptr, bytes);
}

float* fftBuildSineTable_sse4 (std::int32_t order, float* dst)
{
    return buildSineTable (order, dst);
}

float* fftBuildRealPostTable_sse4 (std::int32_t order, const float* S, std::int32_t s, float* dst)
{
    // The post and pre tables share one builder. The last argument is true here and false in
    // fftBuildRealPreTable_sse4.
    return buildRealTable (order, S, s, dst, true);
}

float* fftBuildRealPreTable_sse4 (std::int32_t order, const float* S, std::int32_t s, float* dst)
{
    return buildRealTable (order, S, s, dst, false);
}

float* fftBuildRadixTwiddles_sse4 (std::int32_t m, const float* S, std::int32_t s, float* dst)
{
    return buildRadixTwiddles (m, S, s, dst);
}

void fftLargeTableSizes_sse4 (std::int32_t m, std::int64_t* specBytes, std::int64_t* initBytes, std::int64_t* workBytes)
{
    largeSizes (m, specBytes, initBytes, workBytes);
}

void fftLargeTableSizesCore_sse4 (std::int32_t m, std::int32_t depth, std::int64_t* specBytes, std::int64_t* initBytes,
                                  std::int64_t* workBytes)
{
    // This variant takes the recursion depth explicitly, while fftLargeTableSizes_sse4 leaves
    // depth to largeSizes.
    largeSizesCore (m, depth, specBytes, initBytes, workBytes);
}

void* fftBuildLargeTables_sse4 (FftRealSpec* spec, std::int32_t m, const float* S, std::int32_t s, void* dst,
                              void* scratch)
{
    return buildLargeTables (spec, m, S, s, dst, scratch);
}

float* fftBuildLargeTwiddles_sse4 (FftRealSpec* spec, std::int32_t m, const float* S, std::int32_t s, std::int32_t depth,
                                  float* dst, void* scratch)
{
    return buildLargeTwiddles (spec, m, S, s, depth, dst, scratch);
}
