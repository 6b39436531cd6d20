// Set-up of the SSE2/SSE3-level real FFT: radix method up to order 17, the large-order method
// from 18; one-level post and pre tables up to order 18 in groups of four bins, two-level
// tables from 19.
#include "dsp/primitives/sse2/FftRealSetup_sse2.h"

#include "dsp/primitives/detail/FftMemoryTesting.h"
#include "dsp/primitives/detail/PointerAlignment.h"
#include "dsp/primitives/sse2/ArithmeticKernels_sse2.h"
#include "dsp/primitives/sse2/FftRadixKernels_sse2.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>

// Row bits V and tile bits B of the large-order plan by complex order m (0 below the method).
const std::int32_t kFftLargeRowBits_sse2[29] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 6, 8, 8, 8, 8, 8, 8, 8 };
// Both tables are indexed by complex order m from 0 to 28; e.g. m = 22 gives 8 row bits and 15
// tile bits.
const std::int32_t kFftLargeTileBits_sse2[29] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 10, 10, 13, 15, 15, 15, 15, 15, 15, 15 };

namespace cantorel_fft_sse2
{
namespace
{
// Parameters of the sse2 level for the shared set-up body included below. They give the order
// thresholds, the large-order plan tables, the radix planner, a zeroing kernel and the layout of
// the post and pre tables.
struct Level
{
    // Orders up to 17 use the radix method, and two-level tables start at 19.
    static constexpr std::int32_t kLargestRadixOrder = 17;
    static constexpr std::int32_t kTwoLevelFrom = 19;
    static constexpr std::int32_t kRecursionFrom = 17;
    static constexpr std::int32_t kWholeArrayPermutationUpTo = 19;
    static constexpr std::int32_t kWorkAtLeast64KFrom = 20;
    static std::int32_t rowBits (std::int32_t m) { return kFftLargeRowBits_sse2[m]; }
    static std::int32_t tileBits (std::int32_t m) { return kFftLargeTileBits_sse2[m]; }
    static std::int32_t plan (std::int32_t m, std::int32_t* radices) { return fftRadixPlan_sse2 (m, radices); }
    static void zeroKernel (void* p, std::int32_t bytes) { vecZeroKernel_sse2 (p, bytes); }

    // Groups of four bins g + 2, g + 1, g + 4, g + 3: their first components, then their second.
    static constexpr std::int32_t kSecondComponentOffset = 4;
    // Address of a bin's first component; bins count from 1, and the second component lies
    // kSecondComponentOffset floats further on. (bin - 1) / 4 picks the group of eight floats, and
    // XOR 1 swaps slots 0 with 1 and 2 with 3. Example: bin 1 lands at table + 1 and bin 6 at
    // table + 8, matching the order g + 2, g + 1, g + 4, g + 3.
    static float* tableEntry (float* table, std::uint64_t bin)
    {
        return table + 8 * ((bin - 1) / 4) + (((bin - 1) % 4) ^ 1);
    }
};
#include "dsp/primitives/detail/FftRealSetupSse.inl"
} // namespace
} // namespace cantorel_fft_sse2

using namespace cantorel_fft_sse2;

// The third argument is ignored; sizes come from order and flag alone.
PrimStatus fftRealGetSizes_sse2 (std::int32_t order, std::int32_t flag, std::int32_t, std::int32_t* specBytes,
                                 std::int32_t* initBytes, std::int32_t* workBytes)
{
    return getSizes (order, flag, specBytes, initBytes, workBytes);
}

// Spec initialization is forwarded with its arguments unchanged.
PrimStatus fftRealInitSpec_sse2 (FftRealSpec** specOut, std::int32_t order, std::int32_t flag, std::int32_t hint)
{
    return initSpec (specOut, order, flag, hint);
}

// Builds the tables into the caller's spec and init blocks.
PrimStatus fftRealInitTables_sse2 (FftRealSpec** specOut, std::int32_t order, std::int32_t flag, std::int32_t hint,
                                   void* specBlock, void* initBlock)
{
    return initTables (specOut, order, flag, hint, specBlock, initBlock);
}

// Zeroes bytes at ptr through the shared helper and returns its status.
PrimStatus vecZeroBytes_sse2 (void* ptr, std::int32_t bytes)
{
    return zeroBytes (ptr, bytes);
}

float* fftBuildSineTable_sse2 (std::int32_t order, float* dst)
{
    return buildSineTable (order, dst);
}

// Post and pre tables share one builder, told apart by the last argument; true selects the post
// table.
float* fftBuildRealPostTable_sse2 (std::int32_t order, const float* S, std::int32_t s, float* dst)
{
    return buildRealTable (order, S, s, dst, true);
}

// false selects the pre table.
float* fftBuildRealPreTable_sse2 (std::int32_t order, const float* S, std::int32_t s, float* dst)
{
    return buildRealTable (order, S, s, dst, false);
}

float* fftBuildRadixTwiddles_sse2 (std::int32_t m, const float* S, std::int32_t s, float* dst)
{
    return buildRadixTwiddles (m, S, s, dst);
}

// Byte counts of a large-order plan for order m, written to the three outputs.
void fftLargeTableSizes_sse2 (std::int32_t m, std::int64_t* specBytes, std::int64_t* initBytes, std::int64_t* workBytes)
{
    largeSizes (m, specBytes, initBytes, workBytes);
}

// Same byte counts for a given depth.
void fftLargeTableSizesCore_sse2 (std::int32_t m, std::int32_t depth, std::int64_t* specBytes, std::int64_t* initBytes,
                                  std::int64_t* workBytes)
{
    largeSizesCore (m, depth, specBytes, initBytes, workBytes);
}

void* fftBuildLargeTables_sse2 (FftRealSpec* spec, std::int32_t m, const float* S, std::int32_t s, void* dst,
                              void* scratch)
{
    return buildLargeTables (spec, m, S, s, dst, scratch);
}

float* fftBuildLargeTwiddles_sse2 (FftRealSpec* spec, std::int32_t m, const float* S, std::int32_t s, std::int32_t depth,
                                  float* dst, void* scratch)
{
    return buildLargeTwiddles (spec, m, S, s, depth, dst, scratch);
}
