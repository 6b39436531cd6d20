// The toolkit's entries for the pitch tracker's frame loops (scale-and-mix, eight-lane double
// sums, copy, squares into complex values, harmonic product) at every installed level:
// bitwise the loops they replace in the tracker and the portable bodies.
#include "analysis/InstalledLevels.h"
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Builds n nonnegative floats over many binades: a uniform value in [0, 1) times 2^e, with e
// uniform in [-30, 10]. Magnitudes therefore run from about 1e-9 up to just under 1024, so sums
// and products round differently depending on their order, and that shows in the bits. The same
// seed gives the same vector.
std::vector<float> spectrumLike (std::size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::vector<float> v (n);
    for (float& x : v)
        x = std::ldexp (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng), std::uniform_int_distribution<int> (-30, 10) (rng));
    return v;
}

// The sum the pitch tracker ran before: blocks of eight lanes, then the tail lane by lane.
template <class Term>
double blockwiseLanes (int count, Term term)
{
    // Term k always lands in lane k mod 8, both in full blocks and in the tail. For example, count
    // 11 runs one block and then puts terms 8, 9 and 10 into lanes 0, 1 and 2.
    double lane[8] = {};
    int k = 0;
    for (; k + 8 <= count; k += 8)
        for (int j = 0; j < 8; ++j)
            lane[j] += term (k + j);
    for (; k < count; ++k)
        lane[k & 7] += term (k);
    // The lanes are joined in this fixed tree, not left to right. The bitwise checks below hold
    // only if a kernel pairs its lanes the same way.
    return ((lane[0] + lane[4]) + (lane[2] + lane[6])) + ((lane[1] + lane[5]) + (lane[3] + lane[7]));
}

// Copies out the raw bits, so a comparison tells -0 from +0 and compares NaNs by their bits, which
// == on floats cannot do.
std::uint64_t bitsOf (double x)
{
    std::uint64_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// Byte-for-byte equality of two float vectors. A size mismatch fails before memcmp reads anything.
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

class ToolkitScaleMixAndLaneSums : public analysistest::InstalledLevelTest
{
};

TEST_P (ToolkitScaleMixAndLaneSums, ScaleMixIsTheScalingPassThenTheMixingLoop)
{
    // The sizes sit around the eight-wide block: under one block, exactly one, one over, three
    // blocks plus seven, and a large frame.
    for (int n : { 1, 7, 8, 9, 31, 4096 })
    {
        const auto size = static_cast<std::size_t> (n);
        std::vector<float> magnitude = spectrumLike (size, 1 + static_cast<unsigned> (n));
        std::vector<float> combined = spectrumLike (size, 2 + static_cast<unsigned> (n));
        // A negative zero mid-array and the smallest denormal in the last slot test sign and
        // denormal handling both inside the blocks and in the tail.
        combined[size / 2] = -0.0f;
        magnitude[size - 1] = std::numeric_limits<float>::denorm_min();
        const float scale = 1.0f / 0.73f, divisor = 517.25f;

        // The call rewrites both arrays in place, so it works on copies and the originals stay for
        // the two reference computations.
        auto scaled = magnitude, mixed = combined;
        ASSERT_EQ (tvrfScaleMix (mixed.data(), scaled.data(), scale, 0.25f, divisor, n), 0);

        // The reference is two separate passes: first the scaling, then the mixing loop reading
        // the already rounded scaled values. The single call must round each step as these loops
        // do.
        auto wantScaled = magnitude, wantMixed = combined;
        tvrfMultiplyConstant (wantScaled.data(), scale, n);
        for (std::size_t k = 0; k < size; ++k)
            wantMixed[k] = 0.25f * wantScaled[k] + wantMixed[k] / divisor;
        EXPECT_TRUE (sameBits (scaled, wantScaled)) << "n " << n;
        EXPECT_TRUE (sameBits (mixed, wantMixed)) << "n " << n;

        // The portable body must match the installed level bit for bit as well.
        auto portableScaled = magnitude, portableMixed = combined;
        tvrfPortableOps().scaleMix (portableMixed.data(), portableScaled.data(), scale, 0.25f, divisor, n);
        EXPECT_TRUE (sameBits (scaled, portableScaled) && sameBits (mixed, portableMixed)) << "n " << n;
    }
}

TEST_P (ToolkitScaleMixAndLaneSums, LaneSumsAreTheBlockwiseSums)
{
    // Windows of the frame's length, and the tail of a spectrum from some bin on.
    std::vector<float> frame = spectrumLike (4096, 7);
    // Every fifth value is negated, so the sums mix signs and cancellation depends on the order of
    // addition.
    for (std::size_t i = 0; i < frame.size(); i += 5)
        frame[i] = -frame[i];
    // This is an exact zero and a value equal to the 1e-24f threshold used below. The strict >
    // test sends both of them to the floor.
    frame[3] = 0.0f;
    frame[11] = 1e-24f;
    // The starts 1, 5 and 13 shift the source off the vector's start, and 2047 starts mid-frame.
    // The length 4096 - from runs exactly to the end of the frame.
    for (int from : { 0, 1, 5, 13, 2047 })
        for (int n : { 1, 8, 15, 1024, 4096 - from })
        {
            const float* src = frame.data() + from;
            double got = 0.0, portable = 0.0;
            ASSERT_EQ (tvrfSumDoubleLanes (src, &got, n), 0);
            tvrfPortableOps().sumDoubleLanes (src, &portable, n);
            // Each term is widened to double before it is summed, the same way the kernels are
            // expected to do it.
            const double want = blockwiseLanes (n, [src] (int k) { return static_cast<double> (src[k]); });
            EXPECT_EQ (bitsOf (got), bitsOf (want)) << "from " << from << " n " << n;
            EXPECT_EQ (bitsOf (portable), bitsOf (want)) << "from " << from << " n " << n;

            ASSERT_EQ (tvrfSumSquaresAboveDoubleLanes (src, 1e-24f, 1e-24, &got, n), 0);
            tvrfPortableOps().sumSquaresAboveDoubleLanes (src, 1e-24f, 1e-24, &portable, n);
            // Any value not above the threshold adds the floor 1e-24 as a double instead of its
            // square. That covers every negative value, the zero at 3 and the threshold value at
            // 11.
            const double wantSquares = blockwiseLanes (n, [src] (int k) { return src[k] > 1e-24f ? static_cast<double> (src[k]) * src[k] : 1e-24; });
            EXPECT_EQ (bitsOf (got), bitsOf (wantSquares)) << "squares from " << from << " n " << n;
            EXPECT_EQ (bitsOf (portable), bitsOf (wantSquares)) << "squares from " << from << " n " << n;
        }
}

INSTANTIATE_FOR_EVERY_LEVEL (ToolkitScaleMixAndLaneSums);

class ToolkitCopy : public analysistest::InstalledLevelTest
{
};

// The pitch tracker's copy of the spectrum's upper part: exactly n values, from any start,
// bits kept (signed zeros, NaN payloads), nothing past the end; a length that is not
// positive changes nothing.
TEST_P (ToolkitCopy, CopiesExactlyTheValuesAsked)
{
    // The source holds a negative zero and a NaN written as raw bits. A copy that went through
    // arithmetic or changed the NaN would fail the bit comparison.
    std::vector<float> src = spectrumLike (4200, 9);
    src[5] = -0.0f;
    const std::uint32_t payloadNaN = 0x7fc01234u;
    std::memcpy (&src[6], &payloadNaN, sizeof payloadNaN);
    for (int from : { 0, 1, 3, 148 })
        for (int n : { 1, 2, 7, 8, 9, 31, 40, 4096 - from })
        {
            // The whole destination is filled with 7.0f sentinels. Any write before from or at
            // from + n or beyond stays visible, because from + n never passes 4096.
            std::vector<float> dst (4200, 7.0f);
            ASSERT_EQ (tvrfCopy (dst.data() + from, src.data() + from, n), 0);
            for (int i = 0; i < 4200; ++i)
            {
                const bool inside = i >= from && i < from + n;
                const std::uint32_t want = bitsOf (inside ? src[static_cast<std::size_t> (i)] : 7.0f);
                ASSERT_EQ (bitsOf (dst[static_cast<std::size_t> (i)]), want) << "from " << from << " n " << n << " at " << i;
            }
        }
    std::vector<float> dst (8, 7.0f);
    // Zero, negative and the most negative length: only the eight sentinels are checked
    // afterwards, not the return value.
    for (int n : { 0, -1, INT32_MIN })
        tvrfCopy (dst.data(), src.data(), n);
    for (float v : dst)
        ASSERT_EQ (v, 7.0f);
}

INSTANTIATE_FOR_EVERY_LEVEL (ToolkitCopy);

class ToolkitSquareToComplex : public analysistest::InstalledLevelTest
{
};

// The pitch tracker's power spectrum of a transform: the magnitudes squared into a packed
// spectrum whose imaginary parts and Nyquist are zero, as the loop it replaces wrote it.
TEST_P (ToolkitSquareToComplex, IsTheMagnitudesSquaredAsTheLoopPackedThem)
{
    for (int half : { 1, 2, 5, 8, 9, 33, 4096 })
    {
        const auto n = static_cast<std::size_t> (half);
        // Every third input value is negated, so the magnitudes come from signed components.
        std::vector<float> spectrum = spectrumLike (2 * n, 3 + static_cast<unsigned> (half));
        for (std::size_t i = 0; i < 2 * n; i += 3)
            spectrum[i] = -spectrum[i];
        std::vector<float> magnitude (n);
        ASSERT_EQ (tvrfMagnitudeSpectrum (magnitude.data(), spectrum.data(), half), 0);

        // All three outputs start as 7.0f, so any slot a kernel leaves unwritten fails the
        // comparison.
        std::vector<float> got (2 * n, 7.0f), portable (2 * n, 7.0f), want (2 * n, 7.0f);
        ASSERT_EQ (tvrfSquareToComplex (got.data(), magnitude.data(), half), 0);
        tvrfPortableOps().squareToComplex (portable.data(), magnitude.data(), half);
        want[0] = magnitude[0] * magnitude[0];
        want[1] = 0.0f;
        // For half 1 this loop is skipped and only the first pair is set.
        for (std::size_t k = 1; k < n; ++k)
        {
            want[2 * k] = magnitude[k] * magnitude[k];
            want[2 * k + 1] = 0.0f;
        }
        EXPECT_TRUE (sameBits (got, want)) << "half " << half;
        EXPECT_TRUE (sameBits (portable, want)) << "half " << half;
    }
}

INSTANTIATE_FOR_EVERY_LEVEL (ToolkitSquareToComplex);

class ToolkitHarmonicProduct : public analysistest::InstalledLevelTest
{
};

// The three loops the pitch tracker ran: both harmonics, the third beyond the spectrum, both
// beyond (each as the floor alone).
TEST_P (ToolkitHarmonicProduct, IsTheTrackersThreeRanges)
{
    // The sizes put limit2 and limit3 at different places. For example, half 7 gives limit2 3 and
    // limit3 2, while half 1 gives 0 for both, so every bin takes both floors.
    for (int half : { 1, 2, 3, 7, 24, 50, 99, 4096 })
    {
        const auto n = static_cast<std::size_t> (half);
        std::vector<float> s = spectrumLike (n, 11 + static_cast<unsigned> (half));
        // Every seventh bin is zeroed, bin 0 among them.
        for (std::size_t i = 0; i < n; i += 7)
            s[i] = 0.0f;
        std::vector<float> want (n), got (n, 7.0f), portable (n, 7.0f);
        // Past each limit, the factor is the floor divided as if the harmonic were zero. At half 7
        // and m 2, s[4] is used and the third factor is beyond3.
        const float beyond2 = 0.15f / 2.0f, beyond3 = 0.15f / 3.0f;
        const int limit3 = half / 3, limit2 = half / 2;
        for (int m = 0; m < half; ++m)
        {
            // The multiplications happen in this order, each result rounded to float, and the
            // kernels must keep that order to match the bits.
            float p = 2.0f * s[static_cast<std::size_t> (m)];
            p *= m < limit2 ? (s[static_cast<std::size_t> (2 * m)] + 0.15f) / 2.0f : beyond2;
            p *= m < limit3 ? (s[static_cast<std::size_t> (3 * m)] + 0.15f) / 3.0f : beyond3;
            want[static_cast<std::size_t> (m)] = p;
        }
        ASSERT_EQ (tvrfHarmonicProduct (got.data(), s.data(), 0.15f, half), 0);
        tvrfPortableOps().harmonicProduct (portable.data(), s.data(), 0.15f, half);
        EXPECT_TRUE (sameBits (got, want)) << "half " << half;
        EXPECT_TRUE (sameBits (portable, want)) << "half " << half;
    }
}

INSTANTIATE_FOR_EVERY_LEVEL (ToolkitHarmonicProduct);
