// The SSE4.2 two-level complex FFT: two decimated calls and one combine pass against FFTW's DFT of
// 8c points, and what each kernel alone reads and writes.
#include "FftTwoLevelChecks.h"
#include "support/core/Ulp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace fftsplittest;

bool sse4Runs()
{
    return levelRuns ("sse4");
}

// Position p of a split-block spectra buffer.
float blockRe (const float* S, std::size_t p) { return S[8 * (p / 4) + p % 4]; }
float blockIm (const float* S, std::size_t p) { return S[8 * (p / 4) + p % 4 + 4]; }

// Up to 4096 points: the sizes the emulated processors run too.
TEST (FftTwoLevelSse, SmallSizesEqualTheDft)
{
    if (! sse4Runs())
        GTEST_SKIP() << "no SSE4.2 here";
    checkTwoLevelOrders (6, 9);
}

TEST (FftTwoLevelSseLarge, LargerSizesEqualTheDft)
{
    if (! sse4Runs())
        GTEST_SKIP() << "no SSE4.2 here";
    checkTwoLevelOrders (10, 14);
}

// One decimated call gives Z_0 to Z_3 of the phases 8t to 8t + 3 and reads nothing else; an
// impulse at j gives spectrum j all ones and the others zero.
TEST (FftTwoLevelSse, OneDecimatedCallGivesFourSpectra)
{
    if (! sse4Runs())
        GTEST_SKIP() << "no SSE4.2 here";
    for (int m : { 6, 7, 9 })
        for (bool inverse : { false, true })
        {
            SCOPED_TRACE ("c = 2^" + std::to_string (m) + (inverse ? " inverse" : " forward"));
            const TwoLevelTables t (m);
            const std::size_t c = t.c, n = 8 * c;
            auto decimated = inverse ? fftComplexDecimatedInverse_sse4 : fftComplexDecimatedForward_sse4;
            auto x = randomSignal (2 * n, 11u + static_cast<unsigned> (m));
            Floats S (8 * c), S2 (8 * c), work (8 * c);
            decimated (x.data(), S.data, c, t.twiddles.data, t.reverse(), work.data);
            // Stage 1 reads only the start of the table of 8c, which is the table of c.
            const OrderTables ofC (fftBuildSineTable_sse4, fftBuildRadixTwiddles_sse4, m);
            decimated (x.data(), S2.data, c, ofC.twiddles.data, ofC.reverse(), work.data);
            EXPECT_TRUE (sameBits (S.data, S2.data, 8 * c)) << "with the table of c";
            for (std::size_t j = 0; j < 4; ++j)
            {
                std::vector<float> z (2 * c);
                for (std::size_t i = 0; i < c; ++i)
                {
                    z[2 * i] = x[2 * (8 * i + j)];
                    z[2 * i + 1] = x[2 * (8 * i + j) + 1];
                }
                std::vector<float> got (2 * c);
                for (std::size_t k = 0; k < c; ++k)
                {
                    got[2 * k] = blockRe (S.data, j * c + k);
                    got[2 * k + 1] = blockIm (S.data, j * c + k);
                }
                EXPECT_TRUE (withinBounds (got.data(), referenceDft (z.data(), c, inverse))) << "spectrum " << j;
            }
            for (std::size_t i = 0; i < c; ++i)
                for (std::size_t j = 4; j < 8; ++j)
                    x[2 * (8 * i + j)] += 3.0f;
            decimated (x.data(), S2.data, c, t.twiddles.data, t.reverse(), work.data);
            EXPECT_TRUE (sameBits (S.data, S2.data, 8 * c)) << "read the phases 4 to 7";

            for (std::size_t j = 0; j < 4; ++j)
            {
                std::vector<float> impulse (2 * n, 0.0f);
                impulse[2 * j] = 1.0f;
                decimated (impulse.data(), S.data, c, t.twiddles.data, t.reverse(), work.data);
                for (std::size_t p = 0; p < 4 * c; ++p)
                {
                    ASSERT_EQ (blockRe (S.data, p), p / c == j ? 1.0f : 0.0f) << "impulse " << j << " at " << p;
                    ASSERT_EQ (blockIm (S.data, p), 0.0f) << "impulse " << j << " at " << p;
                }
            }
        }
}

// In place (destination = source, aligned or not), through the work buffer, the spectra equal
// those of a call with separate arrays; the split form gives the same spectra too.
TEST (FftTwoLevelSse, DecimatedPlacementGivesTheSameSpectra)
{
    if (! sse4Runs())
        GTEST_SKIP() << "no SSE4.2 here";
    for (int m : { 6, 8, 10 })
        for (bool inverse : { false, true })
        {
            SCOPED_TRACE ("c = 2^" + std::to_string (m));
            const TwoLevelTables t (m);
            const std::size_t c = t.c, n = 8 * c;
            auto decimated = inverse ? fftComplexDecimatedInverse_sse4 : fftComplexDecimatedForward_sse4;
            auto split = inverse ? fftComplexDecimatedInverseSplit_sse4 : fftComplexDecimatedForwardSplit_sse4;
            const auto x = randomSignal (2 * n, 5u + static_cast<unsigned> (m));
            Floats want (8 * c), work (8 * c), re (n, 1), im (n, 3), fromSplit (8 * c), shifted (8 * c, 2);
            decimated (x.data(), want.data, c, t.twiddles.data, t.reverse(), work.data);
            decimated (x.data(), shifted.data, c, t.twiddles.data, t.reverse(), work.data);
            EXPECT_TRUE (sameBits (shifted.data, want.data, 8 * c)) << "destination 8 bytes off";
            for (std::size_t offset : { 0, 1, 2 })
            {
                Floats data (2 * n, offset);
                std::memcpy (data.data, x.data(), 2 * n * sizeof (float));
                decimated (data.data, data.data, c, t.twiddles.data, t.reverse(), work.data);
                EXPECT_TRUE (sameBits (data.data, want.data, 8 * c)) << "in place, offset " << offset;
            }
            for (std::size_t i = 0; i < n; ++i)
            {
                re.data[i] = x[2 * i];
                im.data[i] = x[2 * i + 1];
            }
            split (re.data, im.data, fromSplit.data, c, t.twiddles.data, t.reverse());
            EXPECT_TRUE (sameBits (fromSplit.data, want.data, 8 * c)) << "split input";
        }
}

// A combine over half of each spectrum writes only the positions k + s a with k < a/2, with the
// values of the full combine; the interleaved combine into the spectra buffer itself equals one
// into a separate array.
TEST (FftTwoLevelSse, CombineWritesOnlyItsPositions)
{
    if (! sse4Runs())
        GTEST_SKIP() << "no SSE4.2 here";
    constexpr float kGuard = -12345.0f;
    for (int m : { 6, 9 })
        for (bool inverse : { false, true })
        {
            SCOPED_TRACE ("c = 2^" + std::to_string (m));
            const TwoLevelTables t (m);
            const std::size_t a = t.c, n = 8 * a;
            auto combine = inverse ? fftComplexCombineRadix8Inverse_sse4 : fftComplexCombineRadix8Forward_sse4;
            auto combineSplit = inverse ? fftComplexCombineRadix8InverseSplit_sse4 : fftComplexCombineRadix8ForwardSplit_sse4;
            const auto spectra = randomSignal (2 * n, 3u + static_cast<unsigned> (m));
            Floats S (2 * n), full (2 * n), half (2 * n, 1), re (n), im (n, 1);
            std::memcpy (S.data, spectra.data(), 2 * n * sizeof (float));
            combine (S.data, full.data, a, a, t.combineTwiddles());
            for (std::size_t i = 0; i < 2 * n; ++i)
                half.data[i] = kGuard;
            for (std::size_t i = 0; i < n; ++i)
                re.data[i] = im.data[i] = kGuard;
            combine (S.data, half.data, a, a / 2, t.combineTwiddles());
            combineSplit (S.data, re.data, im.data, a, static_cast<std::int32_t> (a / 2), t.combineTwiddles());
            for (std::size_t p = 0; p < n; ++p)
            {
                const bool written = p % a < a / 2;
                const float wantRe = written ? full.data[2 * p] : kGuard, wantIm = written ? full.data[2 * p + 1] : kGuard;
                ASSERT_EQ (testsupport::bitsOf (half.data[2 * p]), testsupport::bitsOf (wantRe)) << "position " << p;
                ASSERT_EQ (testsupport::bitsOf (half.data[2 * p + 1]), testsupport::bitsOf (wantIm)) << "position " << p;
                ASSERT_EQ (testsupport::bitsOf (re.data[p]), testsupport::bitsOf (wantRe)) << "split, position " << p;
                ASSERT_EQ (testsupport::bitsOf (im.data[p]), testsupport::bitsOf (wantIm)) << "split, position " << p;
            }
            combine (S.data, S.data, a, a, t.combineTwiddles());
            EXPECT_TRUE (sameBits (S.data, full.data, 2 * n)) << "into the spectra buffer";
        }
}

} // namespace
