// Twiddle tables of the AVX-level real FFT. Every value is read from one quarter-wave sine
// table by symmetry, so all tables agree to the bit on shared angles.
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/detail/PointerAlignment.h"

#include <cmath>

// Number of row bits split off a transform of order m (index 0 to 28) before the remaining q = m -
// rowBits columns are handled. The value is zero below order 19, so only orders 19 to 28 split.
// Example: m = 20 leaves q = 16, which is at most 18 and gets radix twiddles. m = 28 leaves q =
// 20, which splits again by 4 into q = 16, so that order needs two column levels.
const std::int32_t kFftLargeRowBits[29] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    4, 4, 4, 4, 8, 8, 8, 8, 8, 8,
};

// Block size in bits for each order. A level asks for at least 8 << bits bytes of work space: 8192
// bytes for orders 19 to 22 and 131072 for orders 23 to 28.
const std::int32_t kFftLargeBlockBits[29] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    10, 10, 10, 10, 14, 14, 14, 14, 14, 14,
};

namespace fft_tables_avx
{
namespace
{
using cantorel_prim::alignUp32;

// cos and sin of 2*pi*j/c from the quarter wave S of base order a (c divides 2^a, c >= 4).
struct QuarterWave
{
    // Entries S[0] to S[2^a / 4] must exist; fftBuildSineTable_avx writes exactly that many.
    const float* S;
    std::int32_t a;

    void angle (std::uint64_t c, std::uint64_t j, float& cosValue, float& sinValue) const
    {
        j %= c;
        // s is the table stride for one step of 1/c turn. Example: a = 10, c = 16, j = 5 gives s =
        // 64 and q = 4. j lies in the second quarter, so cos = -S[64] and sin = S[192]. No index
        // ever passes q * s = 2^a / 4.
        const std::uint64_t s = (std::uint64_t { 1 } << a) / c;
        const std::uint64_t q = c / 4;
        // An angle exactly on a quarter boundary takes the lower branch, which reads S[0] or S[q *
        // s] directly.
        if (j <= q)
        {
            cosValue = S[(q - j) * s];
            sinValue = S[j * s];
        }
        else if (j <= 2 * q)
        {
            cosValue = -S[(j - q) * s];
            sinValue = S[(2 * q - j) * s];
        }
        else if (j <= 3 * q)
        {
            cosValue = -S[(3 * q - j) * s];
            sinValue = -S[(j - 2 * q) * s];
        }
        else
        {
            cosValue = S[(j - 3 * q) * s];
            sinValue = -S[(4 * q - j) * s];
        }
    }

    // count cosines, then count negated sines, of 2*pi*f*(k0 + lane)*scale/c.
    float* splitRun (float* dst, std::uint64_t c, std::uint64_t f, std::uint64_t k0, std::uint64_t step,
                     std::int32_t count) const
    {
        for (std::int32_t lane = 0; lane < count; ++lane)
        {
            float cs, sn;
            angle (c, f * (k0 + static_cast<std::uint64_t> (lane)) * step, cs, sn);
            dst[lane] = cs;
            dst[count + lane] = -sn;
        }
        // Cosines fill dst[0..count) and negated sines fill dst[count..2*count). The returned
        // pointer lets consecutive runs be chained.
        return dst + 2 * count;
    }
};

// Bin of entry e of a pair-swapped table: entries read bins 2, 1, 4, 3, ...
std::uint64_t pairSwappedBin (std::uint64_t e)
{
    return (e % 2 == 0) ? e + 2 : e;
}

// Used for orders 19 and up. It writes 1024 pair-swapped bins at full resolution, then n / 4096
// entries at every 1024th bin, each as cos and negated sin. The table therefore holds 2048 + n /
// 2048 floats; order 20, for example, adds 256 coarse entries.
float* buildTwoLevel (std::int32_t order, const QuarterWave& wave, float* dst)
{
    const std::uint64_t n = std::uint64_t { 1 } << order;
    float* p = dst;
    for (std::uint64_t e = 0; e < 1024; ++e)
    {
        float cs, sn;
        wave.angle (n, pairSwappedBin (e), cs, sn);
        *p++ = cs;
        *p++ = -sn;
    }
    for (std::uint64_t j = 0; j < n / 4096; ++j)
    {
        float cs, sn;
        wave.angle (n, 1024 * j, cs, sn);
        *p++ = cs;
        *p++ = -sn;
    }
    return alignUp32 (p);
}

// Writes n / 4 pair-swapped bins of two floats each. With post set, the pair is 0.5 cos and 0.5 -
// 0.5 sin; otherwise it is cos and negated sin, as in the two-level table.
float* buildOneLevel (std::int32_t order, const QuarterWave& wave, float* dst, bool post)
{
    const std::uint64_t n = std::uint64_t { 1 } << order;
    float* p = dst;
    for (std::uint64_t e = 0; e < n / 4; ++e)
    {
        float cs, sn;
        wave.angle (n, pairSwappedBin (e), cs, sn);
        if (post)
        {
            *p++ = 0.5f * cs;
            // Formed in double from the single-precision sine, so that 1 - sin near the top of
            // the wave keeps its low bits.
            *p++ = static_cast<float> (0.5 - 0.5 * static_cast<double> (sn));
        }
        else
        {
            *p++ = cs;
            *p++ = -sn;
        }
    }
    return alignUp32 (p);
}

// One level's column table (see fftBuildLargeOrderLevel_avx).
void buildColumnTable (std::int32_t m, const QuarterWave& wave, float* dst)
{
    const std::int32_t rowBits = kFftLargeRowBits[m];
    const std::uint64_t u = std::uint64_t { 1 } << m;
    const std::uint64_t columns = std::uint64_t { 1 } << (m - rowBits);

    // Column stages from the top row bits: radix-4 while 2, 4 or 6 bits remain, else radix-8.
    std::int32_t radices[4] = {};
    std::int32_t stageCount = 0;
    // Example: 4 row bits give stages 4, 4. 8 row bits give 8, 8, 4, because 8 and 5 are not in
    // the radix-4 set. The largest table value needs three stages, so four slots suffice.
    for (std::int32_t remaining = rowBits; remaining > 0;)
    {
        const std::int32_t radix = (remaining == 2 || remaining == 4 || remaining == 6) ? 4 : 8;
        radices[stageCount++] = radix;
        remaining -= (radix == 4) ? 2 : 3;
    }

    float* p = dst;
    // Entries are laid out per group of 64 columns. Within a group the order is stage, then block
    // i, then eight column runs j of eight lanes, then factor f. Each entry is 16 floats: eight
    // cosines followed by eight negated sines.
    for (std::uint64_t c0 = 0; c0 < columns; c0 += 64)
    {
        std::int32_t below = rowBits;
        std::uint64_t subBlocks = 1;
        for (std::int32_t st = 0; st < stageCount; ++st)
        {
            const std::int32_t radix = radices[st];
            below -= (radix == 4) ? 2 : 3;
            const bool last = (st == stageCount - 1);
            // The last stage stores only half its sub-blocks and two factors instead of radix - 1.
            // Example for 4 row bits: stage 0 stores 1 * 8 * 3 entries and stage 1 stores 2 * 8 *
            // 2, giving 56 entries of 16 floats per group.
            const std::uint64_t blocksStored = last ? subBlocks / 2 : subBlocks;
            const std::int32_t factors = last ? 2 : radix - 1;
            for (std::uint64_t i = 0; i < blocksStored; ++i)
                for (std::uint64_t j = 0; j < 8; ++j)
                    for (std::int32_t f = 1; f <= factors; ++f)
                    {
                        // The angle step is f shifted by the row bits still below this stage, over
                        // the full length u = 2^m. The i * columns term moves to sub-block i.
                        const std::uint64_t scale = static_cast<std::uint64_t> (f) << below;
                        const std::uint64_t base = c0 + 8 * j + i * columns;
                        for (std::int32_t lane = 0; lane < 8; ++lane)
                        {
                            float cs, sn;
                            wave.angle (u, scale * (base + static_cast<std::uint64_t> (lane)), cs, sn);
                            p[lane] = cs;
                            p[8 + lane] = -sn;
                        }
                        p += 16;
                    }
            subBlocks *= static_cast<std::uint64_t> (radix);
        }
    }
}
} // namespace
} // namespace fft_tables_avx

using fft_tables_avx::QuarterWave;

// Writes n / 4 + 1 values, sin(2 pi i / n) for i = 0 to n / 4, which is the quarter wave that
// QuarterWave indexes. Example, order 10: 257 values, 129 by sine and 128 by cosine. Returns the
// next 32-byte aligned address.
float* fftBuildSineTable_avx (std::int32_t order, float* dst)
{
    const std::int64_t n = std::int64_t { 1 } << order;
    const double step = 6.283185307179586 / static_cast<double> (n);
    // Sine over the first half of the quarter, cosine of the complement over the second, so
    // that neither half loses accuracy near its end.
    for (std::int64_t i = 0; i <= n / 8; ++i)
        dst[i] = static_cast<float> (std::sin (static_cast<double> (i) * step));
    for (std::int64_t k = n / 8 + 1; k <= n / 4; ++k)
        dst[k] = static_cast<float> (std::cos (static_cast<double> (n / 4 - k) * step));
    return cantorel_prim::alignUp32 (dst + n / 4 + 1);
}

float* fftBuildRealPostTable_avx (std::int32_t order, const float* S, std::int32_t a, float* dst)
{
    const QuarterWave wave { S, a };
    // From order 19 on, the post and pre tables share the two-level layout, so the post table
    // carries no 0.5 factors there.
    if (order >= 19)
        return fft_tables_avx::buildTwoLevel (order, wave, dst);
    return fft_tables_avx::buildOneLevel (order, wave, dst, true);
}

float* fftBuildRealPreTable_avx (std::int32_t order, const float* S, std::int32_t a, float* dst)
{
    const QuarterWave wave { S, a };
    if (order >= 19)
        return fft_tables_avx::buildTwoLevel (order, wave, dst);
    return fft_tables_avx::buildOneLevel (order, wave, dst, false);
}

// Plans stages from bit offset 2 up to m, with radix 4 consuming two bits and radix 8 three, and
// returns the stage count. Example m = 10: offsets 2, 4 and 7 with radices 4, 8 and 8, covering 2
// + 2 + 3 + 3 bits.
std::int32_t fftRadixStagePlan_avx (std::int32_t m, FftRadixStage* stages)
{
    std::int32_t count = 0;
    for (std::int32_t off = 2; off < m;)
    {
        const std::int32_t left = m - off;
        const bool radix8 = left == 3 || (m <= 11 && off >= 3 && left > 4) || (off == 4 && (m % 2) == 1);
        stages[count++] = { radix8 ? 8 : 4, off };
        off += radix8 ? 3 : 2;
    }
    return count;
}

float* fftBuildRadixTwiddles_avx (std::int32_t m, const float* S, std::int32_t a, float* dst)
{
    // Orders up to 3 get no table and consume no space.
    if (m <= 3)
        return dst;

    const QuarterWave wave { S, a };
    FftRadixStage stages[kFftMaxRadixStages];
    const std::int32_t stageCount = fftRadixStagePlan_avx (m, stages);
    float* p = dst;
    for (std::int32_t st = 0; st < stageCount; ++st)
    {
        const std::int32_t radix = stages[st].radix;
        // Stage span is c = 2^(off + radix bits), with 2^off positions that each carry radix - 1
        // factor runs. Example, stage (4, 2): c = 16, four positions in one group of four, and
        // three runs of 8 floats.
        const std::uint64_t c = std::uint64_t { 1 } << (stages[st].off + (radix == 4 ? 2 : 3));
        const std::uint64_t positions = c / static_cast<std::uint64_t> (radix);
        const std::int32_t group = stages[st].off == 2 ? 4 : 8;
        for (std::uint64_t k0 = 0; k0 < positions; k0 += static_cast<std::uint64_t> (group))
            for (std::int32_t f = 1; f < radix; ++f)
                p = wave.splitRun (p, c, static_cast<std::uint64_t> (f), k0, 1, group);
    }
    // The space reserved is 2^(m + 1) floats however many the stages wrote, so whatever follows
    // starts at an offset fixed by m.
    return cantorel_prim::alignUp32 (dst + (std::size_t { 2 } << m));
}

// Recursion runs first, so the innermost level's radix twiddles sit at dst, followed by the column
// tables from the innermost level outward. columnTwiddles[depth] uses depth 0 for the full order.
void* fftBuildLargeOrderLevel_avx (FftRealSpec* spec, std::int32_t m, const float* S, std::int32_t a,
                                   std::int32_t depth, void* dst)
{
    const std::int32_t q = m - kFftLargeRowBits[m];
    void* reached;
    if (q <= 18)
    {
        spec->radixTwiddles = static_cast<float*> (dst);
        reached = fftBuildRadixTwiddles_avx (q, S, a, static_cast<float*> (dst));
        // Work space for the innermost transform is 8 << q bytes rounded up to a multiple of 32;
        // outer levels can only raise it.
        spec->workBytes = static_cast<std::int32_t> (((std::int64_t { 8 } << q) + 31) & ~std::int64_t { 31 });
    }
    else
    {
        reached = fftBuildLargeOrderLevel_avx (spec, q, S, a, depth + 1, dst);
    }

    auto* column = static_cast<float*> (reached);
    spec->columnTwiddles[depth] = column;
    fft_tables_avx::buildColumnTable (m, QuarterWave { S, a }, column);

    const std::int64_t blockWork = std::int64_t { 8 } << kFftLargeBlockBits[m];
    if (spec->workBytes < blockWork)
        spec->workBytes = static_cast<std::int32_t> (blockWork);

    // Each column table reserves 8 << (m - 1) bytes, i.e. 2^m floats, regardless of how much it
    // filled; m = 20 reserves 4 MiB.
    return reinterpret_cast<unsigned char*> (column) + (std::size_t { 8 } << (m - 1));
}

void* fftBuildLargeOrderTables_avx (FftRealSpec* spec, std::int32_t m, const float* S, std::int32_t a, void* dst)
{
    // Permutation tables come first; the level tables start at the address this call returns.
    void* behindPermutation = fftBuildPermutationTables (m, 6, static_cast<std::int32_t*> (dst));
    void* end = fftBuildLargeOrderLevel_avx (spec, m, S, a, 0, behindPermutation);
    // A floor of 65536 bytes of work space applies whatever the levels asked for.
    if (spec->workBytes < 65536)
        spec->workBytes = 65536;
    return end;
}
