// Large-order complex FFT of the sse2 level.
#include "dsp/primitives/sse2/FftLargeOrder_sse2.h"

#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/sse2/FftRadixKernels_sse2.h"
#include "dsp/primitives/sse2/FftRealSetup_sse2.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <immintrin.h>

namespace cantorel_fft_sse2
{
namespace
{
// Compile-time parameters of the sse2 level for the shared large-order body included below. They
// give the plan shape by order, the order thresholds for permutation and copying, and the level's
// kernels as function pointers.
struct Level
{
    // Row bits by complex order m, read from the 29-entry table, which holds 0 below order 17; m
    // must lie in 0 to 28.
    static std::int32_t rowBits (std::int32_t m) { return kFftLargeRowBits_sse2[m]; }
    // Tile bits by the same index; e.g. m = 21 gives 6 row bits and 13 tile bits.
    static std::int32_t tileBits (std::int32_t m) { return kFftLargeTileBits_sse2[m]; }
    static constexpr std::int32_t kLargestRowOrder = 16;          // longer rows recurse
    static constexpr std::int32_t kWholeArrayPermutationUpTo = 19;
    static constexpr std::int32_t kWholeArrayCopyFirstFrom = 18;   // out of place: copy, then in place
    static constexpr std::int32_t kFirstCopiedOrder = 20;          // tiles: copy, then in place
    // 8 << 20 bytes, that is 8 MiB.
    static constexpr std::size_t kCopyPieceBytes = std::size_t { 8 } << 20;
    // Kernels are bound as constexpr function pointers, so the shared body calls the sse2
    // versions.
    static constexpr auto permuteInPlace = fftBitReversePermuteInPlace_sse2;
    static constexpr auto permuteCopy = fftBitReversePermuteCopy_sse2;
    static constexpr auto radixForwardPermuted = fftComplexRadixForwardPermuted_sse2;
    static constexpr auto radixInversePermuted = fftComplexRadixInversePermuted_sse2;
    static constexpr auto multiplyConstant = vecMultiplyConstant_sse2;
    static constexpr auto copy = vecCopyStreaming_sse2;
};
#include "dsp/primitives/detail/FftLargeOrderSse.inl"
} // namespace
} // namespace cantorel_fft_sse2

// Forward large-order complex transform from src to dst through transform<false>. spec is
// dereferenced here, so it must not be null.
void fftComplexLargeForward_sse2 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    cantorel_fft_sse2::transform<false> (*spec, src, dst, m, work);
}

// Inverse counterpart through transform<true>, with the same arguments.
void fftComplexLargeInverse_sse2 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    cantorel_fft_sse2::transform<true> (*spec, src, dst, m, work);
}

// Bit reversal alone, from src to dst.
void fftLargeBitReverse_sse2 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    cantorel_fft_sse2::bitReverse (*spec, src, dst, m, work);
}

// Forward core, working in place on data, with depth passed through and the last flag fixed to
// false.
void fftComplexLargeForwardCore_sse2 (const FftRealSpec* spec, float* data, std::int32_t m, std::int32_t depth,
                                       float* work)
{
    cantorel_fft_sse2::core<false> (*spec, data, m, depth, work, false);
}

// Inverse core, otherwise identical.
void fftComplexLargeInverseCore_sse2 (const FftRealSpec* spec, float* data, std::int32_t m, std::int32_t depth,
                                       float* work)
{
    cantorel_fft_sse2::core<true> (*spec, data, m, depth, work, false);
}

// Reorders one tile in place using the given swap list.
void fftBitReverseTile_sse2 (float* tile, std::size_t count, const std::int32_t* swapList)
{
    cantorel_fft_sse2::bitReverseTile (tile, count, swapList);
}

void fftLoadTile_sse2 (const float* src, float* buffer, std::size_t stride, std::size_t rows, std::size_t cols)
{
    cantorel_fft_sse2::loadTile (src, buffer, stride, rows, cols);
}

// interleave becomes a flag that is set only for exactly 1; 0, 2 or negative values all store
// non-interleaved.
void fftStoreTile_sse2 (float* dst, const float* buffer, std::size_t stride, std::size_t rows, std::size_t cols,
                        std::int32_t interleave)
{
    cantorel_fft_sse2::storeTile (dst, buffer, stride, rows, cols, interleave == 1);
}

// Split variant: real and imaginary parts come from separate arrays.
void fftLoadTileSplit_sse2 (const float* re, const float* im, float* buffer, std::size_t stride, std::int32_t rows,
                            std::int32_t cols)
{
    cantorel_fft_sse2::loadTileSplit (re, im, buffer, stride, rows, cols);
}

void fftStoreTileSplit_sse2 (float* re, float* im, const float* buffer, std::size_t stride, std::int32_t rows,
                             std::int32_t cols)
{
    cantorel_fft_sse2::storeTileSplit (re, im, buffer, stride, rows, cols);
}

// The first pointer is ignored; the pass works on buffer with h, g and table, with h and g widened
// to size_t.
void fftColumnPassRadix8Forward_sse2 (const float*, float* buffer, std::int32_t h, std::int32_t g, const float* table)
{
    cantorel_fft_sse2::columnPass<8, false> (buffer, static_cast<std::size_t> (h), static_cast<std::size_t> (g), table);
}

void fftColumnPassRadix8Inverse_sse2 (const float*, float* buffer, std::int32_t h, std::int32_t g, const float* table)
{
    cantorel_fft_sse2::columnPass<8, true> (buffer, static_cast<std::size_t> (h), static_cast<std::size_t> (g), table);
}

// g == 1 is routed to the dedicated last pass, which takes no g; any other g goes through the
// general radix-4 column pass.
void fftColumnPassRadix4Forward_sse2 (const float*, float* buffer, std::int32_t h, std::int32_t g, const float* table)
{
    if (g == 1)
        cantorel_fft_sse2::lastColumnPass<false> (buffer, static_cast<std::size_t> (h), table);
    else
        cantorel_fft_sse2::columnPass<4, false> (buffer, static_cast<std::size_t> (h), static_cast<std::size_t> (g), table);
}

// Same routing for the inverse.
void fftColumnPassRadix4Inverse_sse2 (const float*, float* buffer, std::int32_t h, std::int32_t g, const float* table)
{
    if (g == 1)
        cantorel_fft_sse2::lastColumnPass<true> (buffer, static_cast<std::size_t> (h), table);
    else
        cantorel_fft_sse2::columnPass<4, true> (buffer, static_cast<std::size_t> (h), static_cast<std::size_t> (g), table);
}
