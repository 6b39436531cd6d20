// Large-order complex FFT. After the bit reversal, row i (d = 2^(m-R) values) holds the
// samples rev_R(i) + 2^R s in bit-reversed order of s, so the permuted radix kernel leaves it
// holding sub-transform rev_R(i) in natural order: exactly the state of a decimation-in-time
// transform with R bits still to combine, which the column stages do 64 columns at a time.
#include "dsp/primitives/avx/FftLargeOrder_avx.h"

#include "dsp/primitives/VectorArithmetic.h"
#include "dsp/primitives/VectorMemory.h"
#include "dsp/primitives/avx/FftBitReverseMovers_avx.h"
#include "dsp/primitives/avx/FftColumnPasses_avx.h"
#include "dsp/primitives/avx/FftRadixKernels_avx.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"

#include <cstddef>

namespace fft_large_avx
{
namespace
{
constexpr std::int32_t kTileBits = 6;                     // tiles of 64 x 64 values
constexpr std::size_t kTileValues = std::size_t { 1 } << (2 * kTileBits);
constexpr std::size_t kBlockColumns = 64;
constexpr std::int32_t kLargestRowKernelOrder = 18;
constexpr std::int32_t kFirstCopiedOrder = 23;            // out of place: copy, then in place
constexpr std::int32_t kCopyPieceBytes = 64 * 1024 * 1024;

// Tile j of the data: rows a = 0..63 at a * 2^(m-6) + 64 j, 64 values each.
void gatherTile (const float* data, std::size_t stride, std::size_t tileOffset, float* tile, const std::int32_t* swapList)
{
    fftGatherBlock_avx (data + 2 * tileOffset, tile, stride, 64, 64);
    fftBitReverseSwap8InPlace_avx (tile, kTileValues, swapList);
}

void scatterTile (float* data, std::size_t stride, std::size_t tileOffset, const float* tile)
{
    fftScatterBlock_avx (data + 2 * tileOffset, tile, stride, 64, 64, 0);
}

void bitReverse (const FftRealSpec& spec, const float* src, float* dst, std::int32_t m, float* work)
{
    const std::size_t values = std::size_t { 1 } << m;
    const std::size_t stride = values >> kTileBits;
    const std::size_t tiles = values >> (2 * kTileBits);
    // Entry j holds 64 rev(j); the 12-bit swap list follows the entries.
    const auto* reversed = static_cast<const std::int32_t*> (spec.bitReverseTable);
    const std::int32_t* swapList = reversed + tiles;
    float* first = work;
    float* second = work + 2 * kTileValues;

    if (src != dst && m < kFirstCopiedOrder)
    {
        for (std::size_t j = 0; j < tiles; ++j)
        {
            gatherTile (src, stride, static_cast<std::size_t> (reversed[j]), first, swapList);
            scatterTile (dst, stride, 64 * j, first);
        }
        return;
    }
    if (src != dst)
    {
        const std::size_t pieces = (values * 8) / static_cast<std::size_t> (kCopyPieceBytes);
        for (std::size_t p = 0; p < pieces; ++p)
        {
            const std::size_t offset = p * static_cast<std::size_t> (kCopyPieceBytes) / sizeof (float);
            vecCopy_avx (src + offset, dst + offset, kCopyPieceBytes);
        }
    }
    // In place: partner tiles are exchanged when the lower one comes up.
    for (std::size_t j = 0; j < tiles; ++j)
    {
        const std::size_t jr = static_cast<std::size_t> (reversed[j]) / 64;
        if (jr < j)
            continue;
        gatherTile (dst, stride, 64 * j, first, swapList);
        if (jr == j)
        {
            scatterTile (dst, stride, 64 * j, first);
            continue;
        }
        gatherTile (dst, stride, 64 * jr, second, swapList);
        scatterTile (dst, stride, 64 * jr, first);
        scatterTile (dst, stride, 64 * j, second);
    }
}

// The row-bit stages of one block of 64 columns, in place; t advances through the column
// table and is left at the next block's segment.
template <bool Inverse>
const float* columnStages (float* block, std::int32_t rowBits, const float* t)
{
    std::size_t l = kBlockColumns;
    std::size_t groups = std::size_t { 1 } << rowBits;
    for (std::int32_t off = 0; off < rowBits;)
    {
        const std::int32_t left = rowBits - off;
        if (left == 2 || left == 4 || left == 6)
        {
            groups /= 4;
            (Inverse ? fftColumnPassRadix4Inverse_avx : fftColumnPassRadix4Forward_avx) (block, l, groups, t);
            t += 2 * (groups == 1 ? l : 3 * l);
            off += 2;
            l *= 4;
        }
        else
        {
            groups /= 8;
            (Inverse ? fftColumnPassRadix8Inverse_avx : fftColumnPassRadix8Forward_avx) (block, l, groups, t);
            t += 2 * 7 * l;
            off += 3;
            l *= 8;
        }
    }
    return t;
}

// Rows, then column blocks, on data in bit-reversed order; the final scatter interleaves at
// depth 0 only. The record holds column tables for two depths: rows of a further level are
// always short enough for the radix kernel.
constexpr std::int32_t kDeepestLevel = 1;

template <bool Inverse, std::int32_t Depth>
void level (const FftRealSpec& spec, float* data, std::int32_t m, float* work)
{
    constexpr std::int32_t depth = Depth;
    const std::int32_t rowBits = kFftLargeRowBits[m];
    const std::int32_t rowOrder = m - rowBits;
    const std::size_t rows = std::size_t { 1 } << rowBits;
    const std::size_t d = std::size_t { 1 } << rowOrder;
    const bool scaled = (Inverse ? spec.scaleInverse : spec.scaleForward) != 0;

    for (std::size_t i = 0; i < rows; ++i)
    {
        float* row = data + 2 * i * d;
        if (rowOrder <= kLargestRowKernelOrder)
        {
            (Inverse ? fftComplexRadixInversePermuted_avx : fftComplexRadixForwardPermuted_avx) (row, d, spec.radixTwiddles,
                                                                                                 work, 0);
            // Scaled once, right after the innermost row transform.
            if (scaled)
                vecMultiplyConstant_avx (spec.scale, row, static_cast<std::int32_t> (2 * d));
        }
        else if constexpr (Depth < kDeepestLevel)
        {
            level<Inverse, Depth + 1> (spec, row, rowOrder, work);
        }
    }

    const float* t = spec.columnTwiddles[depth];
    const std::int32_t interleave = depth == 0 ? 1 : 0;
    for (std::size_t g = 0; g < d; g += kBlockColumns)
    {
        fftGatherBlock_avx (data + 2 * g, work, d, rows, kBlockColumns);
        t = columnStages<Inverse> (work, rowBits, t);
        fftScatterBlock_avx (data + 2 * g, work, d, rows, kBlockColumns, interleave);
    }
}

template <bool Inverse>
void transform (const FftRealSpec& spec, const float* src, float* dst, std::int32_t m, float* work)
{
    bitReverse (spec, src, dst, m, work);
    level<Inverse, 0> (spec, dst, m, work);
}

template <bool Inverse>
void levelAtDepth (const FftRealSpec& spec, float* data, std::int32_t m, std::int32_t depth, float* work)
{
    if (depth == 0)
        level<Inverse, 0> (spec, data, m, work);
    else
        level<Inverse, kDeepestLevel> (spec, data, m, work);
}
} // namespace
} // namespace fft_large_avx

void fftComplexLargeForward_avx (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    fft_large_avx::transform<false> (*spec, src, dst, m, work);
}

void fftComplexLargeInverse_avx (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    fft_large_avx::transform<true> (*spec, src, dst, m, work);
}

void fftComplexLargeForwardLevel_avx (const FftRealSpec* spec, float* data, std::int32_t m, std::int32_t depth,
                                      float* work)
{
    fft_large_avx::levelAtDepth<false> (*spec, data, m, depth, work);
}

void fftComplexLargeInverseLevel_avx (const FftRealSpec* spec, float* data, std::int32_t m, std::int32_t depth,
                                      float* work)
{
    fft_large_avx::levelAtDepth<true> (*spec, data, m, depth, work);
}

void fftLargeBitReverse_avx (const FftRealSpec* spec, const float* src, float* dst, std::int32_t m, float* work)
{
    fft_large_avx::bitReverse (*spec, src, dst, m, work);
}
