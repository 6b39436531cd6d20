// Real-FFT tables against recomputations written from their definitions.
#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/sse2/FftRadixKernels_sse2.h"
#include "dsp/primitives/sse4/FftRadixKernels_sse4.h"
#include "FftRealReference.h"
#include "support/core/Ulp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace fftrealtest;
using testsupport::bitsOf;

// Equality is decided on the bitsOf images of both floats, not by float ==. Each table entry must
// therefore match its recomputation bit for bit.
bool sameFloat (float a, float b)
{
    return bitsOf (a) == bitsOf (b);
}

// 2*pi*i/1024 exactly reduced, in long double, rounded once to float.
float correctlyRoundedSine1024 (int i)
{
    // The two ends of the quarter wave are returned exactly: i = 0 is sin 0, and i = 256 is
    // sin(pi/2) = 1.
    if (i == 0)
        return 0.0f;
    if (i == 256)
        return 1.0f;
    const long double pi = 3.141592653589793238462643383279502884L;
    // The argument and the sine are both computed in long double and narrowed to float only here,
    // so each value is rounded to float once.
    return static_cast<float> (std::sin (2.0L * pi * static_cast<long double> (i) / 1024.0L));
}

TEST (FftTables, StaticSineTableIsCorrectlyRounded)
{
    // The 257 values, i = 0 to 256, cover the 1024-point quarter wave including both ends, so
    // kFftStaticSineTable must hold at least 257 floats.
    for (int i = 0; i <= 256; ++i)
        EXPECT_TRUE (sameFloat (kFftStaticSineTable[i], correctlyRoundedSine1024 (i))) << i;
}

// The quarter wave above order 10, written straight from its definition.
std::vector<float> quarterWave (int order)
{
    // n is the length of the full wave. Order 11 gives n = 2048 and a table of n/4 + 1 = 513
    // entries.
    const long long n = 1LL << order;
    const double t = 6.283185307179586 / static_cast<double> (n);
    std::vector<float> s (static_cast<std::size_t> (n / 4 + 1));
    // Up to n/8 the sine is evaluated directly. Beyond that, sin(x) = cos(pi/2 - x) keeps the
    // argument at or below pi/4; for order 11, i = 300 is computed as cos(212 t).
    for (long long i = 0; i <= n / 4; ++i)
        s[static_cast<std::size_t> (i)] = i <= n / 8 ? static_cast<float> (std::sin (static_cast<double> (i) * t))
                                                     : static_cast<float> (std::cos (static_cast<double> (n / 4 - i) * t));
    return s;
}

TEST (FftTables, SineTableAboveOrderTen)
{
    for (int order : { 11, 12, 15 })
    {
        const auto want = quarterWave (order);
        // Behind the expected table sit 64 extra floats preset to -7, so any write past its last
        // entry shows up.
        std::vector<float> buffer (want.size() + 64, -7.0f);
        float* end = fftBuildSineTable_avx (order, buffer.data());
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_TRUE (sameFloat (buffer[i], want[i])) << "order " << order << " i " << i;
        // The first float past the n/4 + 1 entries must still hold the preset value.
        EXPECT_EQ (buffer[want.size()], -7.0f);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (end) % 32, 0u);
        // The end must lie under 32 bytes past the table, so padding reaches only the next 32-byte
        // boundary. Because the subtraction is unsigned, an end before the table's end also fails.
        EXPECT_LT (reinterpret_cast<std::uintptr_t> (end) - reinterpret_cast<std::uintptr_t> (buffer.data() + want.size()), 32u);
    }
}

// cos and sin of 2*pi*j/c read from the quarter wave S of 2^a by quadrant.
struct Wave
{
    // A quarter wave of 2^a points, with 2^a/4 + 1 entries, in the layout that quarterWave and the
    // static table share.
    const float* S;
    int a;

    // c must divide 2^a and be a multiple of 4. j must not be negative, since j %= c would leave
    // it negative.
    void at (long long c, long long j, float& cosOut, float& sinOut) const
    {
        // stride maps an index out of c to the index out of 2^a with the same angle, and q is one
        // quadrant. For example a = 10 and c = 64 give stride 16 and q = 16.
        const long long stride = (1LL << a) / c, q = c / 4;
        j %= c;
        // With q = 16, j = 16 is quadrant 0, j = 17 is quadrant 1, and j = 64 wraps to 0. The
        // offset r is therefore 1 to q, except for j = 0, where it is 0.
        const long long quadrant = j == 0 ? 0 : (j - 1) / q; // quadrants include their upper end
        const long long r = j - quadrant * q;
        // inner is sin(2 pi r/c), and outer is sin(2 pi (q - r)/c) = cos(2 pi r/c), so one table
        // gives both functions.
        const float inner = S[r * stride], outer = S[(q - r) * stride];
        const float cosSign[4] = { 1, -1, -1, 1 }, sinSign[4] = { 1, 1, -1, -1 };
        // In odd quadrants sine and cosine trade places. For j = q + r, cos = -sin(2 pi r/c) =
        // -inner and sin = cos(2 pi r/c) = outer.
        const bool swap = (quadrant % 2) == 1;
        cosOut = cosSign[quadrant] * (swap ? inner : outer);
        sinOut = sinSign[quadrant] * (swap ? outer : inner);
    }
};

TEST (FftTables, PostAndPreTablesOfOrderSix)
{
    // This is a 64-point real transform, and all its angles fall on the 1024-point static table,
    // hence a = 10.
    auto spec = makeSpec (6, kFftNoScale);
    const Wave wave { kFftStaticSineTable, 10 };
    const int n = 64;
    const float* post = spec->postTable;
    const float* pre = spec->preTable;
    for (int e = 0; e < n / 4; ++e)
    {
        // Entries come in neighbouring pairs with the higher bin first: e = 0 is bin 2, e = 1 is
        // bin 1, e = 2 is bin 4, and so on. The 16 entries cover bins 1 to 16.
        const int k = (e % 2 == 0) ? e + 2 : e;
        float c, s;
        wave.at (n, k, c, s);
        EXPECT_TRUE (sameFloat (post[2 * e], 0.5f * c)) << e;
        // The second post component is formed in double from the float sine and rounded once.
        // Rounding 0.5 * s to float on its own would not match.
        EXPECT_TRUE (sameFloat (post[2 * e + 1], static_cast<float> (0.5 - 0.5 * static_cast<double> (s)))) << e;
        EXPECT_TRUE (sameFloat (pre[2 * e], c)) << e;
        EXPECT_TRUE (sameFloat (pre[2 * e + 1], -s)) << e;
    }
    // The first entries are bins 2 and 1; bin N/4 sits in entry N/4 - 2.
    EXPECT_EQ (post[0], 0.5f * correctlyRoundedSine1024 (256 - 32));
    // Entry 1 is bin 1, cos(2 pi/64), which the static table holds at index 256 - 16.
    EXPECT_EQ (post[2], 0.5f * correctlyRoundedSine1024 (256 - 16));
    // Bin 16 = N/4 is the angle pi/2, so the halved cosine and 0.5 - 0.5 * 1 are both exactly 0.
    EXPECT_EQ (post[2 * 14], 0.0f);
    EXPECT_EQ (post[2 * 14 + 1], 0.0f);
    EXPECT_EQ (pre[2 * 14 + 1], -1.0f);
    // The pre table begins right after the 16 post pairs, 32 floats in.
    EXPECT_EQ (pre, post + 2 * 16);
}

TEST (FftTables, IndexTables)
{
    // Bit reversal for m = 7: 2 * rev5(i), framed by zeros.
    std::vector<std::int32_t> table (64, -1);
    auto* end = fftBuildBitReverseTable (7, table.data());
    for (int i = 0; i < 32; ++i)
    {
        // rev5 reverses the five low bits. For example i = 1 becomes 16, so its expected entry is
        // 2 * 16 = 32, as also checked below.
        int r = 0;
        for (int b = 0; b < 5; ++b)
            if (i & (1 << b))
                r |= 1 << (4 - b);
        EXPECT_EQ (table[static_cast<std::size_t> (i)], 2 * r) << i;
    }
    EXPECT_EQ (table[1], 32);
    // A zero closes the 32 entries. The -1 after it shows that nothing further was written.
    EXPECT_EQ (table[32], 0);
    EXPECT_EQ (table[33], -1);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (end) % 32, 0u);
    // Order 1 produces no entries, so the returned end is the start.
    EXPECT_EQ (fftBuildBitReverseTable (1, table.data()), table.data());

    // Swap list of 12 bits.
    auto rev10 = [] (int k) {
        // rev10 reverses ten bits; for example rev10(1) = 512. Pair entries are stored multiplied
        // by 4, so 1 and 512 appear as 4 and 2048.
        int r = 0;
        for (int b = 0; b < 10; ++b)
            if (k & (1 << b))
                r |= 1 << (9 - b);
        return r;
    };
    std::vector<std::int32_t> swaps (1100, -1);
    fftBuildSwapPairs (12, swaps.data());
    EXPECT_EQ (swaps[0], 4);
    EXPECT_EQ (swaps[1], 2048);
    std::vector<int> seen (1024, 0);
    int previous = 0;
    // Of the 1024 ten-bit values, 32 read the same reversed. The other 992 form 496 pairs.
    for (int p = 0; p < 496; ++p)
    {
        const int a = swaps[static_cast<std::size_t> (2 * p)] / 4, b = swaps[static_cast<std::size_t> (2 * p + 1)] / 4;
        EXPECT_LT (a, b);
        EXPECT_EQ (b, rev10 (a));
        // Strictly ascending first members mean no pair is listed twice. 0 cannot appear, since it
        // is its own reverse.
        EXPECT_GT (a, previous);
        previous = a;
        ++seen[static_cast<std::size_t> (a)];
    }
    // A zero separates the pairs from the fixed points.
    EXPECT_EQ (swaps[992], 0);
    // The 31 non-zero fixed points fill slots 993 to 1023.
    for (int e = 993, last = 1024; e < 1024; ++e)
    {
        const int k = swaps[static_cast<std::size_t> (e)] / 4;
        EXPECT_EQ (rev10 (k), k);
        EXPECT_LT (k, last) << "fixed points in decreasing order";
        last = k;
    }
    // A second zero ends the list at slot 1024, and slot 1025 must be untouched.
    EXPECT_EQ (swaps[1024], 0);
    EXPECT_EQ (swaps[1025], -1);
    // Every k below its reverse must have been a first member exactly once, so no pair is missing.
    for (int k = 1; k < 1024; ++k)
    {
        if (k < rev10 (k))
        {
            EXPECT_EQ (seen[static_cast<std::size_t> (k)], 1) << k;
        }
    }

    // Permutation tables (19, 6): 128 reversed high parts shifted by 6, then the same list.
    std::vector<std::int32_t> perm (128 + 1100, -1);
    // Order 19 with 6 yields 128 entries of rev7(i) << 6. After them, from offset 128, come the
    // 1025 entries of the 12-bit swap list, terminators included.
    fftBuildPermutationTables (19, 6, perm.data());
    for (int i = 0; i < 128; ++i)
    {
        int r = 0;
        for (int b = 0; b < 7; ++b)
            if (i & (1 << b))
                r |= 1 << (6 - b);
        EXPECT_EQ (perm[static_cast<std::size_t> (i)], r << 6);
    }
    for (int e = 0; e <= 1024; ++e)
        EXPECT_EQ (perm[static_cast<std::size_t> (128 + e)], swaps[static_cast<std::size_t> (e)]);
}

// The radix stages of each complex order, as (radix, bits combined before the stage).
TEST (FftTables, RadixStagePlans)
{
    using Plan = std::vector<std::pair<int, int>>;
    // Each radix-4 stage ends at off + 2, so the last one ends at m. For example m = 12 gives five
    // stages, at 2, 4, 6, 8 and 10.
    auto evenFours = [] (int m) {
        Plan p;
        for (int off = 2; off <= m - 2; off += 2)
            p.push_back ({ 4, off });
        return p;
    };
    // The radix-8 stage at offset 4 covers bits 4 to 6, and radix-4 stages then follow at odd
    // offsets. m = 13 gives stages at 2, 4, 7, 9 and 11.
    auto oddPlan = [] (int m) {
        Plan p { { 4, 2 }, { 8, 4 } };
        for (int off = 7; off <= m - 2; off += 2)
            p.push_back ({ 4, off });
        return p;
    };
    // Orders 7 to 11 are listed in full because they depart from both patterns; for example m = 10
    // ends with a radix-8 stage at 7.
    const std::vector<std::pair<int, Plan>> want = {
        { 7, { { 4, 2 }, { 8, 4 } } },
        { 8, { { 4, 2 }, { 4, 4 }, { 4, 6 } } },
        { 9, { { 4, 2 }, { 8, 4 }, { 4, 7 } } },
        { 10, { { 4, 2 }, { 8, 4 }, { 8, 7 } } },
        { 11, { { 4, 2 }, { 8, 4 }, { 4, 7 }, { 4, 9 } } },
        { 12, evenFours (12) }, { 13, oddPlan (13) }, { 14, evenFours (14) }, { 15, oddPlan (15) },
        { 16, evenFours (16) }, { 17, oddPlan (17) }, { 18, evenFours (18) },
    };
    for (const auto& [m, plan] : want)
    {
        FftRadixStage stages[kFftMaxRadixStages];
        const int count = fftRadixStagePlan_avx (m, stages);
        ASSERT_EQ (count, static_cast<int> (plan.size())) << "m " << m;
        for (int s = 0; s < count; ++s)
        {
            EXPECT_EQ (stages[s].radix, plan[static_cast<std::size_t> (s)].first) << "m " << m;
            EXPECT_EQ (stages[s].off, plan[static_cast<std::size_t> (s)].second) << "m " << m;
        }
    }
}

// The radix twiddles written out from the segment definition.
std::vector<float> expectedRadixTwiddles (int m, const Wave& wave)
{
    std::vector<float> out;
    FftRadixStage stages[kFftMaxRadixStages];
    const int count = fftRadixStagePlan_avx (m, stages);
    for (int s = 0; s < count; ++s)
    {
        const int radix = stages[s].radix;
        // c is the span after the stage, 2^(off + log2 radix). A radix-4 stage at offset 2 spans
        // 16, and a radix-8 stage at offset 4 spans 128.
        const long long c = 1LL << (stages[s].off + (radix == 4 ? 2 : 3));
        const int group = stages[s].off == 2 ? 4 : 8;
        // Each group of lanes and each factor f gives one record: group cosines, then group
        // negated sines, of 2 pi f k/c. m = 7 gives 3 records of 8 floats plus 14 records of 16
        // floats, 248 floats in all.
        for (long long k0 = 0; k0 < c / radix; k0 += group)
            for (int f = 1; f < radix; ++f)
            {
                float cs[8], sn[8];
                for (int lane = 0; lane < group; ++lane)
                    wave.at (c, f * (k0 + lane), cs[lane], sn[lane]);
                for (int lane = 0; lane < group; ++lane)
                    out.push_back (cs[lane]);
                for (int lane = 0; lane < group; ++lane)
                    out.push_back (-sn[lane]);
            }
    }
    return out;
}

TEST (FftTables, RadixTwiddlesAndRecordLayout)
{
    for (int order = 8; order <= 19; ++order)
    {
        // A real transform of 2^order points is checked against the twiddles of a complex order of
        // m = order - 1.
        const int m = order - 1;
        auto spec = makeSpec (order, kFftNoScale);
        std::vector<float> sine;
        Wave wave { kFftStaticSineTable, 10 };
        // Above order 10 the angles no longer fall on the 1024-point static table, so the wave is
        // recomputed at 2^order points.
        if (order > 10)
        {
            sine = quarterWave (order);
            wave = { sine.data(), order };
        }
        const auto want = expectedRadixTwiddles (m, wave);
        // The twiddles total 2^(m+1) - 8 floats, for example 248 at m = 7.
        ASSERT_EQ (want.size(), (std::size_t { 2 } << m) - 8);
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_TRUE (sameFloat (spec->radixTwiddles[i], want[i])) << "m " << m << " at " << i;

        auto* base = reinterpret_cast<unsigned char*> (spec.get());
        EXPECT_EQ (static_cast<unsigned char*> (spec->bitReverseTable), base + 136);
        for (const void* table : { static_cast<const void*> (spec->radixTwiddles), static_cast<const void*> (spec->postTable),
                                   static_cast<const void*> (spec->preTable) })
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (table) % 32, 0u) << "order " << order;

        std::int32_t specBytes = 0, init = 0, work = 0;
        fftRealGetSizes_avx (order, 8, 1, &specBytes, &init, &work);
        // Below order 19 the pre table spans N/4 pairs of 8 bytes. From order 19 on it spans 1024
        // + 2^(order - 12) pairs, as the two-level test below lays it out.
        const std::size_t tableBytes = order < 19 ? (std::size_t { 2 } << order) : 8 * (1024 + (std::size_t { 1 } << (order - 12)));
        // The pre table must end inside the spec byte count that fftRealGetSizes_avx reports.
        EXPECT_LE (reinterpret_cast<unsigned char*> (spec->preTable) + tableBytes, base + specBytes) << order;
    }

    // m = 7 begins 1, cos(2pi/16), cos(2pi 2/16), cos(2pi 3/16), then 0 and the negated sines.
    auto spec = makeSpec (8, kFftNoScale);
    const float* t = spec->radixTwiddles;
    // The first record is the radix-4 stage of span 16. Lanes k = 0 to 3 are cos(2 pi k/16), read
    // from the static table at index 256 - 64k.
    EXPECT_EQ (t[0], 1.0f);
    EXPECT_EQ (t[1], correctlyRoundedSine1024 (256 - 64));
    EXPECT_EQ (t[2], correctlyRoundedSine1024 (256 - 128));
    EXPECT_EQ (t[3], correctlyRoundedSine1024 (256 - 192));
    // The four negated sines follow the cosines. Lane 0 is -sin 0, which compares equal to 0.0f.
    EXPECT_EQ (t[4], 0.0f);
    EXPECT_EQ (t[5], -correctlyRoundedSine1024 (64));
    EXPECT_EQ (t[7], -correctlyRoundedSine1024 (192));
}

TEST (FftTables, TwoLevelRealTablesAndLargeOrderColumns)
{
    for (int order : { 19, 20 })
    {
        auto spec = makeSpec (order, kFftNoScale);
        const auto sine = quarterWave (order);
        const Wave wave { sine.data(), order };
        const long long n = 1LL << order;
        // 1024 fine entries plus n/4096 coarse ones give 1152 entries at order 19 and 1280 at
        // order 20.
        const std::size_t entries = 1024 + static_cast<std::size_t> (n / 4096);
        for (std::size_t e = 0; e < entries; ++e)
        {
            // Fine entries keep the pairing of bins 2, 1, 4, 3, ... up to bin 1024. Coarse entry e
            // stands for bin 1024 (e - 1024), starting from bin 0.
            const long long k = e < 1024 ? ((e % 2 == 0) ? static_cast<long long> (e) + 2 : static_cast<long long> (e))
                                         : 1024 * static_cast<long long> (e - 1024);
            float c, s;
            wave.at (n, k, c, s);
            // At these orders the post table holds (cos, -sin) like the pre table, not the halved
            // form used at order 6.
            ASSERT_TRUE (sameFloat (spec->postTable[2 * e], c)) << order << " " << e;
            ASSERT_TRUE (sameFloat (spec->postTable[2 * e + 1], -s)) << order << " " << e;
            ASSERT_TRUE (sameFloat (spec->preTable[2 * e], c));
            ASSERT_TRUE (sameFloat (spec->preTable[2 * e + 1], -s));
        }
        EXPECT_EQ (spec->preTable, spec->postTable + 2 * entries);
    }

    // Order 20: permutation tables behind the header, rows of complex order 15, one column table.
    auto spec = makeSpec (20, kFftNoScale);
    const auto sine = quarterWave (20);
    const Wave wave { sine.data(), 20 };
    const int m = 19;
    auto* base = reinterpret_cast<unsigned char*> (spec.get());
    EXPECT_EQ (static_cast<unsigned char*> (spec->bitReverseTable), base + 136);
    // Entry 1 equals rev7(1) << 6, as in the permutation tables checked in IndexTables.
    EXPECT_EQ (static_cast<std::int32_t*> (spec->bitReverseTable)[1], 64 << 6);
    EXPECT_NE (spec->columnTwiddles[0], nullptr);
    EXPECT_EQ (spec->columnTwiddles[1], nullptr);
    // The work buffer is 2^15 complex values of 8 bytes each.
    EXPECT_EQ (spec->workBytes, 8 << 15);
    for (const void* table : { static_cast<const void*> (spec->radixTwiddles), static_cast<const void*> (spec->columnTwiddles[0]),
                               static_cast<const void*> (spec->postTable), static_cast<const void*> (spec->preTable) })
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (table) % 32, 0u);

    // Only the first rows.size() floats are compared: the twiddles of complex order 15.
    const auto rows = expectedRadixTwiddles (15, wave);
    for (std::size_t i = 0; i < rows.size(); ++i)
        ASSERT_TRUE (sameFloat (spec->radixTwiddles[i], rows[i])) << i;

    // Column table: per block of 64 columns, radix-4 over 2 remaining row bits for the single
    // sub-block, then the last radix-4 stage for sub-blocks 0 and 1 with factors 1 and 2.
    const long long u = 1LL << m, columns = 1LL << (m - 4);
    std::vector<float> want;
    for (long long c0 = 0; c0 < columns; c0 += 64)
    {
        struct Stage
        {
            int subBlocks, factors, below;
        };
        // In the first stage, factors 1 to 3 scale the exponent by 2^2 = 4. The second stage uses
        // factors 1 and 2, unscaled, over two sub-blocks that are columns apart.
        for (const Stage st : { Stage { 1, 3, 2 }, Stage { 2, 2, 0 } })
            for (long long i = 0; i < st.subBlocks; ++i)
                for (long long j = 0; j < 8; ++j)
                    for (long long f = 1; f <= st.factors; ++f)
                    {
                        float cs[8], sn[8];
                        for (int lane = 0; lane < 8; ++lane)
                            wave.at (u, f * (1LL << st.below) * (c0 + 8 * j + lane + i * columns), cs[lane], sn[lane]);
                        want.insert (want.end(), cs, cs + 8);
                        for (float v : sn)
                            want.push_back (-v);
                    }
    }
    // Each block of 64 columns yields 1*8*3 + 2*8*2 = 56 records of 16 floats, and 2^15 columns
    // make 512 blocks.
    ASSERT_EQ (want.size(), static_cast<std::size_t> (columns / 64) * 56 * 16);
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_TRUE (sameFloat (spec->columnTwiddles[0][i], want[i])) << i;
    // The first block starts with cos(2 pi 4c / 2^19), c = 0 to 7.
    for (int c = 0; c < 8; ++c)
        EXPECT_NEAR (spec->columnTwiddles[0][c], std::cos (2 * M_PI * 4 * c / static_cast<double> (u)), 1e-7);

    std::int32_t specBytes = 0, init = 0, work = 0;
    fftRealGetSizes_avx (20, 8, 1, &specBytes, &init, &work);
    // The pre table of 1024 + 256 pairs must end inside the reported spec size.
    EXPECT_LE (reinterpret_cast<unsigned char*> (spec->preTable) + 8 * (1024 + 256), base + specBytes);
    // The post table starts 8 << 18 bytes after the column table.
    EXPECT_EQ (reinterpret_cast<unsigned char*> (spec->postTable),
               reinterpret_cast<unsigned char*> (spec->columnTwiddles[0]) + (std::size_t { 8 } << (m - 1)));
}
} // namespace

// ---------------------------------------------------------------------------------------
// The SSE levels' tables

namespace
{
// Describes one SSE level for the tests below: its builders, where bin k's post and pre components
// sit, and its expected radix pass plans.
struct SseTables
{
    const char* name;
    float* (*buildSine) (std::int32_t, float*);
    // Takes a complex order, a sine table and that table's order, and returns the end; it is
    // called below as (6, static table, 10).
    float* (*buildTwiddles) (std::int32_t, const float*, std::int32_t, float*);
    // The float offset of the first component of bin k's entry; the second sits secondAt further.
    std::size_t (*entryAt) (std::size_t k);
    // The distance between the two components: 1 when they are adjacent, 4 when they are stored in
    // groups of four.
    std::size_t secondAt;
    // Twiddled passes after the first radix-4 pass, for complex orders 4 to 17.
    std::vector<std::vector<int>> plans;
};

// sse4 stores pairs with neighbouring bins swapped: bin 1 at float 2, bin 2 at float 0. sse2
// stores groups of four bins, with neighbours swapped inside each group: bin 4 at float 2, bin 5
// at float 9. sse2 lists plans only up to m = 16.
const SseTables kSseTables[] = {
    { "sse4", fftBuildSineTable_sse4, fftBuildRadixTwiddles_sse4, [] (std::size_t k) { return 2 * ((k - 1) ^ 1); }, 1,
      { { 4 }, { 8 }, { 4, 4 }, { 4, 8 }, { 8, 8 }, { 4, 4, 8 }, { 4, 8, 8 }, { 8, 8, 8 }, { 4, 4, 8, 8 }, { 4, 8, 8, 8 },
        { 8, 8, 8, 8 }, { 4, 4, 8, 8, 8 }, { 4, 8, 8, 8, 8 }, { 8, 8, 8, 8, 8 } } },
    { "sse2", fftBuildSineTable_sse2, fftBuildRadixTwiddles_sse2,
      [] (std::size_t k) { return 8 * ((k - 1) / 4) + (((k - 1) % 4) ^ 1); }, 4,
      { { 4 }, { 8 }, { 4, 4 }, { 8, 4 }, { 4, 4, 4 }, { 4, 8, 4 }, { 8, 8, 4 }, { 8, 8, 8 }, { 4, 8, 8, 4 }, { 8, 8, 8, 4 },
        { 8, 8, 8, 8 }, { 4, 8, 8, 8, 4 }, { 4, 8, 8, 8, 8 } } },
};

// Keeps only the levels for which levelRuns reports true. If none do, the loops below run zero
// times.
std::vector<const SseTables*> sseTablesToRun()
{
    std::vector<const SseTables*> run;
    for (const SseTables& t : kSseTables)
        if (levelRuns (t.name))
            run.push_back (&t);
    return run;
}

TEST (FftTablesSse, SineTables)
{
    for (const SseTables* level : sseTablesToRun())
        for (int order : { 11, 12, 18 })
        {
            const auto want = quarterWave (order);
            std::vector<float> buffer (want.size() + 64, -7.0f);
            float* end = level->buildSine (order, buffer.data());
            for (std::size_t i = 0; i < want.size(); ++i)
                ASSERT_TRUE (sameFloat (buffer[i], want[i])) << level->name << " order " << order << " i " << i;
            EXPECT_EQ (buffer[want.size()], -7.0f);
            // Unlike the AVX test, only the alignment of the end is checked here, not its distance
            // from the table.
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (end) % 32, 0u);
        }
}

// Post and pre entries in each level's order: bins k = 1 to N/4, (cos/2, 1/2 - sin/2) and
// (cos, -sin). Bin N/4 is (0, 0) in the post table and (0, -1) in the pre table; at SSE4.2 it
// is entry N/4 - 2 of the pairs, at SSE2/SSE3 the third of the last group of four.
TEST (FftTablesSse, PostAndPreTables)
{
    for (const SseTables* level : sseTablesToRun())
        for (int order : { 5, 6, 7, 10, 11, 14 })
        {
            auto spec = makeSpec (fftLevelNamed (level->name), order, kFftNoScale);
            const long long n = 1LL << order;
            std::vector<float> sine;
            Wave wave { kFftStaticSineTable, 10 };
            if (order > 10)
            {
                sine = quarterWave (order);
                wave = { sine.data(), order };
            }
            const float* post = spec->postTable;
            const float* pre = spec->preTable;
            for (long long k = 1; k <= n / 4; ++k)
            {
                float c, s;
                wave.at (n, k, c, s);
                const std::size_t at = level->entryAt (static_cast<std::size_t> (k));
                ASSERT_TRUE (sameFloat (post[at], 0.5f * c)) << level->name << " order " << order << " bin " << k;
                ASSERT_TRUE (sameFloat (post[at + level->secondAt], static_cast<float> (0.5 - 0.5 * static_cast<double> (s))))
                    << level->name << " order " << order << " bin " << k;
                ASSERT_TRUE (sameFloat (pre[at], c)) << level->name << " order " << order << " bin " << k;
                ASSERT_TRUE (sameFloat (pre[at + level->secondAt], -s)) << level->name << " order " << order << " bin " << k;
            }
            // Where bin N/4 must sit. At order 6 this is float 28 for sse4 and float 26 for sse2,
            // since entryAt(16) = 8*3 + (3 ^ 1).
            const std::size_t quarter = level->secondAt == 1 ? 2 * static_cast<std::size_t> (n / 4 - 2)
                                                             : 8 * static_cast<std::size_t> (n / 16 - 1) + 2;
            EXPECT_EQ (level->entryAt (static_cast<std::size_t> (n / 4)), quarter);
            EXPECT_EQ (post[quarter], 0.0f);
            EXPECT_EQ (post[quarter + level->secondAt], 0.0f);
            EXPECT_EQ (pre[quarter], 0.0f);
            EXPECT_EQ (pre[quarter + level->secondAt], -1.0f);
            // The pre table follows post after n/2 floats: n/4 bins of two components each.
            EXPECT_EQ (pre, post + n / 2);
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (post) % 32, 0u);
        }
}

TEST (FftTablesSse, RadixPlans)
{
    for (const SseTables* level : sseTablesToRun())
        for (int m = 4; m < 4 + static_cast<int> (level->plans.size()); ++m)
        {
            std::int32_t radices[kFftMaxRadixPasses];
            const std::string name = level->name;
            // Any name other than sse4 goes to the sse2 planner.
            const int count = name == "sse4" ? fftRadixPlan_sse4 (m, radices) : fftRadixPlan_sse2 (m, radices);
            EXPECT_EQ (std::vector<int> (radices, radices + count), level->plans[static_cast<std::size_t> (m - 4)])
                << level->name << " m " << m;
        }
}

// The radix twiddles written out from the pass layout: per pass of radix R over span L, per
// block of four positions j, for r = 1 to R - 1, four cos then four -sin of 2 pi r j / (R L).
TEST (FftTablesSse, RadixTwiddlesAndRecordLayout)
{
    for (const SseTables* level : sseTablesToRun())
        for (int order = 7; order <= fftLevelNamed (level->name).largestOrder; ++order)
        {
            const int m = order - 1;
            auto spec = makeSpec (fftLevelNamed (level->name), order, kFftNoScale);
            std::vector<float> sine;
            Wave wave { kFftStaticSineTable, 10 };
            if (order > 10)
            {
                sine = quarterWave (order);
                wave = { sine.data(), order };
            }
            std::vector<float> want;
            // L starts at 4, the span after the first radix-4 pass, which has no twiddles.
            long long L = 4;
            for (int R : level->plans[static_cast<std::size_t> (m - 4)])
            {
                // For plan {4, 4} at m = 6, span 4 gives one block of 3 records of 8 floats and
                // span 16 gives four blocks, 24 + 96 = 120 = 2^7 - 8 floats.
                for (long long j0 = 0; j0 < L; j0 += 4)
                    for (long long r = 1; r < R; ++r)
                    {
                        float cs[4], sn[4];
                        for (int lane = 0; lane < 4; ++lane)
                            wave.at (R * L, r * (j0 + lane), cs[lane], sn[lane]);
                        want.insert (want.end(), cs, cs + 4);
                        for (float v : sn)
                            want.push_back (-v);
                    }
                L *= R;
            }
            ASSERT_EQ (want.size(), (std::size_t { 2 } << m) - 8);
            for (std::size_t i = 0; i < want.size(); ++i)
                ASSERT_TRUE (sameFloat (spec->radixTwiddles[i], want[i])) << level->name << " m " << m << " at " << i;

            auto* base = reinterpret_cast<unsigned char*> (spec.get());
            EXPECT_EQ (static_cast<unsigned char*> (spec->bitReverseTable), base + 136);
            // A zero ends the bit reversal table after its 2^(m-2) entries; at m = 7 that is slot
            // 32, as in IndexTables.
            EXPECT_EQ (static_cast<std::int32_t*> (spec->bitReverseTable)[1 << (m - 2)], 0);
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (spec->radixTwiddles) % 32, 0u);
            // The post table starts 2^(m+1) floats after the twiddles, 8 floats past their 2^(m+1)
            // - 8 floats.
            EXPECT_EQ (reinterpret_cast<unsigned char*> (spec->postTable),
                       reinterpret_cast<unsigned char*> (spec->radixTwiddles) + (std::size_t { 8 } << m));
            EXPECT_EQ (spec->workBytes, 8 << m);
            // These levels use no column table.
            EXPECT_EQ (spec->columnTwiddles[0], nullptr);
            std::int32_t specBytes = 0, init = 0, work = 0;
            fftLevelNamed (level->name).getSizes (order, 8, 1, &specBytes, &init, &work);
            EXPECT_LE (reinterpret_cast<unsigned char*> (spec->preTable) + (std::size_t { 2 } << order), base + specBytes) << order;
        }

    // m = 6: two radix-4 passes, one block for span 16 and four for span 64; the first block
    // is (1, cos, cos, cos of 2 pi j 2/16) ... starting with the factors of r = 1.
    for (const SseTables* level : sseTablesToRun())
    {
        std::vector<float> t (2 * 64, -9.0f);
        float* end = level->buildTwiddles (6, kFftStaticSineTable, 10, t.data());
        // The returned end is 128 floats in, although only floats 0 to 119 are written; t[120]
        // must keep its preset value.
        EXPECT_EQ (end, t.data() + 128);
        // Lane 0 of the first record is j = 0, so its cosine is exactly 1.
        EXPECT_EQ (t[0], 1.0f);
        EXPECT_EQ (t[1], correctlyRoundedSine1024 (256 - 64));  // cos(2 pi / 16)
        EXPECT_EQ (t[5], -correctlyRoundedSine1024 (64));       // -sin(2 pi / 16)
        EXPECT_EQ (t[24], 1.0f);                                  // span 64 starts after 24 floats
        EXPECT_EQ (t[25], correctlyRoundedSine1024 (256 - 16)); // cos(2 pi / 64)
        EXPECT_EQ (t[24 + 4 * 24 - 1], -correctlyRoundedSine1024 (3 * 15 * 16)); // -sin(2 pi 3 15 / 64)
        EXPECT_EQ (t[24 + 4 * 24], -9.0f);
    }
}
} // namespace
