// Real FFT of the AVX level at the orders too large for the default run. Orders 23 to 26 get
// the default run's cases (up to about 3 GiB at order 26, most of it FFTW's double-precision
// reference). Orders 27 to 29 (one further level of the large method from order 28) are beyond
// a full reference: a round trip, 32 random bins against direct sums in double precision, and
// the record's tables against a recomputation at sampled entries. Memory: order 27 about
// 1.3 GiB (record 0.26 GiB, two arrays of 0.5 GiB, the set-up's sine table 0.13 GiB while the
// record is built), order 28 about 2.6 GiB, order 29 about 5 GiB.
#include "FftLargeOrderChecks.h"
#include "FftRealReference.h"

#include "dsp/primitives/FftRealSpec.h"
#include "dsp/primitives/avx/FftRealSetup_avx.h"
#include "dsp/primitives/avx/FftRealTransforms_avx.h"
#include "support/core/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace
{
using namespace fftrealtest;
using testsupport::GuardedArray;

class FftLargeOrderWithReference : public ::testing::TestWithParam<int>
{
};

TEST_P (FftLargeOrderWithReference, AgreesWithDoublePrecisionReference)
{
    checkAgainstReference (GetParam());
}

TEST_P (FftLargeOrderWithReference, ScalingAndRoundTrips)
{
    checkScaling (GetParam());
}

INSTANTIATE_TEST_SUITE_P (Orders, FftLargeOrderWithReference, ::testing::Range (23, 27));

// ---------------------------------------------------------------------------------------

const double kTwoPi = 6.283185307179586476925;

// X[k] = sum x[t] e^(-2 pi i k t / N) in double precision, the phase of every term exact: the
// factor is split into one of the block (t - t mod 4096) and one inside the block.
std::complex<double> directBin (const float* x, std::size_t n, std::size_t k)
{
    constexpr std::size_t kBlock = 4096;
    std::vector<double> c (kBlock), s (kBlock);
    for (std::size_t j = 0; j < kBlock; ++j)
    {
        const double a = kTwoPi * static_cast<double> ((k * j) % n) / static_cast<double> (n);
        c[j] = std::cos (a);
        s[j] = -std::sin (a);
    }
    std::complex<double> sum = 0;
    for (std::size_t b = 0; b < n; b += kBlock)
    {
        double re = 0, im = 0;
        for (std::size_t j = 0; j < kBlock; ++j)
        {
            re += static_cast<double> (x[b + j]) * c[j];
            im += static_cast<double> (x[b + j]) * s[j];
        }
        const double a = kTwoPi * static_cast<double> ((k * b) % n) / static_cast<double> (n);
        sum += std::complex<double> (re, im) * std::complex<double> (std::cos (a), -std::sin (a));
    }
    return sum;
}

// Uniform in [-1, 1) from splitmix64: a few nanoseconds a sample, where the standard engine and
// distribution take over a minute for 2^29 samples.
std::vector<float> fastRandomSignal (std::size_t n, std::uint64_t seed)
{
    std::vector<float> x (n);
    std::uint64_t state = seed;
    for (auto& v : x)
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        v = static_cast<float> (static_cast<std::int32_t> (z >> 40) - (1 << 23)) * (1.0f / (1 << 23));
    }
    return x;
}

std::uint64_t checksum (const float* x, std::size_t n)
{
    std::uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*> (x);
    for (std::size_t i = 0; i < n * sizeof (float); i += 64)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

std::size_t reverseBits (std::size_t j, int bits)
{
    std::size_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((j >> b) & 1u) << (bits - 1 - b);
    return r;
}

// cos and -sin of 2 pi j / u from double precision; table values come from a correctly rounded
// quarter wave, so they are within one rounding of these.
void expectPair (const float* pair, std::uint64_t u, std::uint64_t j, const char* what, std::size_t index)
{
    const double a = kTwoPi * static_cast<double> (j % u) / static_cast<double> (u);
    EXPECT_NEAR (pair[0], std::cos (a), 1e-7) << what << " entry " << index;
    EXPECT_NEAR (pair[8], -std::sin (a), 1e-7) << what << " entry " << index;
}

// Sampled entries of one level's column table (complex order m), from the layout alone: per
// block of 64 columns the stages' segments; a stage of radix r over n sub-blocks holds, for
// sub-block i, column group j and factor f, 8 cos then 8 -sin; the last stores half the
// sub-blocks and factors 1 and 2 only.
void checkColumnTable (const float* table, int m, std::mt19937& rng, const char* what)
{
    const int rowBits = m <= 22 ? 4 : 8;
    struct Stage
    {
        std::uint64_t radix, subBlocks, stored, factors, below;
    };
    std::vector<Stage> stages;
    {
        std::uint64_t subBlocks = 1;
        for (int left = rowBits; left > 0;)
        {
            const std::uint64_t radix = (left == 2 || left == 4 || left == 6) ? 4 : 8;
            left -= radix == 4 ? 2 : 3;
            const bool last = left == 0;
            stages.push_back ({ radix, subBlocks, last ? subBlocks / 2 : subBlocks, last ? 2 : radix - 1,
                                static_cast<std::uint64_t> (left) });
            subBlocks *= radix;
        }
    }
    std::uint64_t blockFloats = 0;
    for (const Stage& st : stages)
        blockFloats += st.stored * 8 * st.factors * 16;
    EXPECT_EQ (blockFloats, rowBits == 4 ? 2u * 448 : 2u * 8128) << what;

    const std::uint64_t u = std::uint64_t { 1 } << m, columns = u >> rowBits;
    for (int sample = 0; sample < 400; ++sample)
    {
        const std::uint64_t block = std::uniform_int_distribution<std::uint64_t> (0, columns / 64 - 1) (rng);
        const std::size_t which = std::uniform_int_distribution<std::size_t> (0, stages.size() - 1) (rng);
        std::uint64_t offset = block * blockFloats;
        for (std::size_t s = 0; s < which; ++s)
            offset += stages[s].stored * 8 * stages[s].factors * 16;
        const Stage& st = stages[which];
        const std::uint64_t i = std::uniform_int_distribution<std::uint64_t> (0, st.stored - 1) (rng);
        const std::uint64_t j = std::uniform_int_distribution<std::uint64_t> (0, 7) (rng);
        const std::uint64_t f = std::uniform_int_distribution<std::uint64_t> (1, st.factors) (rng);
        const std::uint64_t lane = std::uniform_int_distribution<std::uint64_t> (0, 7) (rng);
        offset += ((i * 8 + j) * st.factors + (f - 1)) * 16 + lane;
        const std::uint64_t column = block * 64 + 8 * j + lane + i * columns;
        expectPair (table + offset, u, (f << st.below) * column, what, static_cast<std::size_t> (offset));
    }
}

void checkTables (const FftRealSpec& spec, int order)
{
    const int m = order - 1;
    std::mt19937 rng (static_cast<unsigned> (order));

    // Permutation tables: rev over m - 12 bits, times 64, then the 12-bit swap list.
    const auto* perm = static_cast<const std::int32_t*> (spec.bitReverseTable);
    const std::size_t tiles = std::size_t { 1 } << (m - 12);
    for (int sample = 0; sample < 1000; ++sample)
    {
        const std::size_t j = std::uniform_int_distribution<std::size_t> (0, tiles - 1) (rng);
        ASSERT_EQ (static_cast<std::size_t> (perm[j]), 64 * reverseBits (j, m - 12)) << "permutation entry " << j;
    }
    EXPECT_EQ (perm[tiles], 4);
    EXPECT_EQ (perm[tiles + 1], 2048);
    EXPECT_EQ (perm[tiles + 992], 0);
    EXPECT_EQ (perm[tiles + 1024], 0);

    // Rows: the radix table of complex order 18 starts with the 16-point segment.
    const int rowOrder = order >= 28 ? m - 8 - 4 : m - (m <= 22 ? 4 : 8);
    EXPECT_EQ (rowOrder, order == 27 ? 18 : order - 13);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR (spec.radixTwiddles[k], std::cos (kTwoPi * k / 16), 1e-7);
        EXPECT_NEAR (spec.radixTwiddles[4 + k], -std::sin (kTwoPi * k / 16), 1e-7);
    }

    checkColumnTable (spec.columnTwiddles[0], m, rng, "outer column table");
    if (order >= 28)
        checkColumnTable (spec.columnTwiddles[1], m - 8, rng, "further level's column table");
    else
        EXPECT_EQ (spec.columnTwiddles[1], nullptr);

    // Two-level real tables: 1024 fine entries (bins in pairs swapped), then one per 1024 bins.
    const std::uint64_t n = std::uint64_t { 1 } << order;
    for (int sample = 0; sample < 200; ++sample)
    {
        const std::uint64_t e = std::uniform_int_distribution<std::uint64_t> (0, 1024 + n / 4096 - 1) (rng);
        const std::uint64_t bin = e < 1024 ? (e % 2 == 0 ? e + 2 : e) : 1024 * (e - 1024);
        const double a = kTwoPi * static_cast<double> (bin) / static_cast<double> (n);
        for (const float* table : { spec.postTable, spec.preTable })
        {
            EXPECT_NEAR (table[2 * e], std::cos (a), 1e-7) << "real table entry " << e;
            EXPECT_NEAR (table[2 * e + 1], -std::sin (a), 1e-7) << "real table entry " << e;
        }
    }
}

class FftHugeOrder : public ::testing::TestWithParam<int>
{
};

TEST_P (FftHugeOrder, RoundTripBinsAndTables)
{
    const int order = GetParam();
    const std::size_t n = std::size_t { 1 } << order;
    auto spec = makeSpec (order, kFftScaleInverse);
    ASSERT_NE (spec, nullptr);
    checkTables (*spec, order);

    const auto x = fastRandomSignal (n, 5000u + static_cast<unsigned> (order));
    const std::uint64_t sourceSum = checksum (x.data(), n);
    // Order 27's rows of 2^18 values run through the work area when the data are not aligned.
    GuardedArray<float> y (n, order == 27 ? 4 : 0);
    ASSERT_EQ (fftRealForward_avx (x.data(), y.data(), spec.get(), nullptr), kPrimOk);
    EXPECT_EQ (checksum (x.data(), n), sourceSum) << "the forward transform wrote its source";

    // 32 random bins (DC and Nyquist among them) against direct sums, four threads at a time.
    std::vector<std::size_t> bins { 0, n / 2 };
    std::mt19937 rng (static_cast<unsigned> (order));
    while (bins.size() < 32)
        bins.push_back (std::uniform_int_distribution<std::size_t> (1, n / 2 - 1) (rng));
    std::vector<std::complex<double>> want (bins.size());
    for (std::size_t first = 0; first < bins.size(); first += 4)
    {
        std::vector<std::thread> threads;
        for (std::size_t b = first; b < first + 4; ++b)
            threads.emplace_back ([&, b] { want[b] = directBin (x.data(), n, bins[b]); });
        for (auto& t : threads)
            t.join();
    }
    double energy = 0;
    for (float v : x)
        energy += static_cast<double> (v) * v;
    const double typical = std::sqrt (energy);  // the RMS of |X[k]| over all bins
    for (std::size_t b = 0; b < bins.size(); ++b)
    {
        const std::size_t k = bins[b];
        const std::complex<double> got = k == 0       ? std::complex<double> (y[0], 0)
                                       : k == n / 2   ? std::complex<double> (y[1], 0)
                                                      : std::complex<double> (y[2 * k], y[2 * k + 1]);
        EXPECT_LE (std::abs (got - want[b]), 2e-6 * typical) << "bin " << k << ", order " << order;
    }

    // Inverse in place, scaled by 1/N: back to x.
    ASSERT_EQ (fftRealInverse_avx (y.data(), y.data(), spec.get(), nullptr), kPrimOk);
    // Compared in place: a double copy of x would take another 4 GiB at order 29.
    double err = 0, maxErr = 0, maxRef = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double d = static_cast<double> (y[i]) - x[i];
        err += d * d;
        maxErr = std::max (maxErr, std::abs (d));
        maxRef = std::max (maxRef, static_cast<double> (std::abs (x[i])));
    }
    EXPECT_LE (std::sqrt (err / energy), 1e-6) << "round trip, order " << order;
    EXPECT_LE (maxErr / maxRef, 4e-6) << "round trip, order " << order;
    EXPECT_TRUE (y.guardsIntact());
}

INSTANTIATE_TEST_SUITE_P (Orders, FftHugeOrder, ::testing::Range (27, 30));
} // namespace
