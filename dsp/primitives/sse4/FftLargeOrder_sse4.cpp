// Large-order complex FFT of the sse4 level.
#include "dsp/primitives/sse4/FftLargeOrder_sse4.h"

#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/sse4/FftRadixKernels_sse4.h"
#include "dsp/primitives/sse4/FftRealSetup_sse4.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <immintrin.h>

namespace cantorel_fft_sse4
{
namespace
{
// Gathers the sse4 level's plan lookups, thresholds and kernels under fixed names ahead of the
// shared code included below. Every member is static, so the struct carries no state.
struct Level
{
    // Both lookups index their arrays by m with no bound, so m must be an order those arrays hold.
    static std::int32_t rowBits (std::int32_t m) { return kFftLargeRowBits_sse4[m]; }
    static std::int32_t tileBits (std::int32_t m) { return kFftLargeTileBits_sse4[m]; }
    static constexpr std::int32_t kLargestRowOrder = 17;          // longer rows recurse
    static constexpr std::int32_t kWholeArrayPermutationUpTo = 18;
    static constexpr std::int32_t kWholeArrayCopyFirstFrom = 99;   // out of place: copy, then in place
    static constexpr std::int32_t kFirstCopiedOrder = 23;          // tiles: copy, then in place
    // 64 << 20 bytes is 67,108,864, or 64 MiB.
    static constexpr std::size_t kCopyPieceBytes = std::size_t { 64 } << 20;
    static constexpr auto permuteInPlace = fftBitReversePermuteInPlace_sse4;
    static constexpr auto permuteCopy = fftBitReversePermuteCopy_sse4;
    static constexpr auto radixForwardPermuted = fftComplexRadixForwardPermuted_sse4;
    static constexpr auto radixInversePermuted = fftComplexRadixInversePermuted_sse4;
    static constexpr auto multiplyConstant = vecMultiplyConstant_sse4;
    static constexpr auto copy = vecCopyStreaming_sse4;
};
#include "dsp/primitives/detail/FftLargeOrderSse.inl"
} // namespace
} // namespace cantorel_fft_sse4

// spec is dereferenced here, so it must be non-null and set up for order m; the template flag
// false selects the forward direction.
void fftComplexLargeForward_sse4 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    cantorel_fft_sse4::transform<false> (*spec, src, dst, m, work);
}

// The flag true selects the inverse direction; src, dst, m and work pass through unchanged.
void fftComplexLargeInverse_sse4 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    cantorel_fft_sse4::transform<true> (*spec, src, dst, m, work);
}

void fftLargeBitReverse_sse4 (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    cantorel_fft_sse4::bitReverse (*spec, src, dst, m, work);
}

void fftComplexLargeForwardCore_sse4 (const FftRealSpec* spec, float* data, std::int32_t m, std::int32_t depth,
                                       float* work)
{
    // Both core entry points pass the same trailing false and differ only in the direction flag.
    cantorel_fft_sse4::core<false> (*spec, data, m, depth, work, false);
}

void fftComplexLargeInverseCore_sse4 (const FftRealSpec* spec, float* data, std::int32_t m, std::int32_t depth,
                                       float* work)
{
    cantorel_fft_sse4::core<true> (*spec, data, m, depth, work, false);
}

void fftBitReverseTile_sse4 (float* tile, std::size_t count, const std::int32_t* swapList)
{
    cantorel_fft_sse4::bitReverseTile (tile, count, swapList);
}

void fftLoadTile_sse4 (const float* src, float* buffer, std::size_t stride, std::size_t rows, std::size_t cols)
{
    cantorel_fft_sse4::loadTile (src, buffer, stride, rows, cols);
}

// Only interleave == 1 selects interleaving; any other value, such as 2 or -1, copies unchanged.
void fftStoreTile_sse4 (float* dst, const float* buffer, std::size_t stride, std::size_t rows, std::size_t cols,
                        std::int32_t interleave)
{
    cantorel_fft_sse4::storeTile (dst, buffer, stride, rows, cols, interleave == 1);
}

void fftLoadTileSplit_sse4 (const float* re, const float* im, float* buffer, std::size_t stride, std::int32_t rows,
                            std::int32_t cols)
{
    cantorel_fft_sse4::loadTileSplit (re, im, buffer, stride, rows, cols);
}

void fftStoreTileSplit_sse4 (float* re, float* im, const float* buffer, std::size_t stride, std::int32_t rows,
                             std::int32_t cols)
{
    cantorel_fft_sse4::storeTileSplit (re, im, buffer, stride, rows, cols);
}

// The first parameter is not read: the pass works in place on buffer. h and g are converted to
// size_t, so they must not be negative; -1 would become the largest size_t value.
void fftColumnPassRadix8Forward_sse4 (const float*, float* buffer, std::int32_t h, std::int32_t g, const float* table)
{
    cantorel_fft_sse4::columnPass<8, false> (buffer, static_cast<std::size_t> (h), static_cast<std::size_t> (g), table);
}

void fftColumnPassRadix8Inverse_sse4 (const float*, float* buffer, std::int32_t h, std::int32_t g, const float* table)
{
    cantorel_fft_sse4::columnPass<8, true> (buffer, static_cast<std::size_t> (h), static_cast<std::size_t> (g), table);
}

void fftColumnPassRadix4Forward_sse4 (const float*, float* buffer, std::int32_t h, std::int32_t g, const float* table)
{
    // g = 1 goes to lastColumnPass, which takes no g; every other g goes to the general radix-4
    // pass.
    if (g == 1)
        cantorel_fft_sse4::lastColumnPass<false> (buffer, static_cast<std::size_t> (h), table);
    else
        cantorel_fft_sse4::columnPass<4, false> (buffer, static_cast<std::size_t> (h), static_cast<std::size_t> (g), table);
}

// Same dispatch as the forward radix-4 pass, with the inverse flag.
void fftColumnPassRadix4Inverse_sse4 (const float*, float* buffer, std::int32_t h, std::int32_t g, const float* table)
{
    if (g == 1)
        cantorel_fft_sse4::lastColumnPass<true> (buffer, static_cast<std::size_t> (h), table);
    else
        cantorel_fft_sse4::columnPass<4, true> (buffer, static_cast<std::size_t> (h), static_cast<std::size_t> (g), table);
}
