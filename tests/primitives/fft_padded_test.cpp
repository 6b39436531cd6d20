// The AVX real forward transform told where its input's zero tail starts: the same bits as the
// plain forward for every order, tail length, scaling and placement, and the same values when
// the input holds zeros of either sign.
#include "dsp/primitives/avx/FftRealTransforms_avx.h"
#include "FftRealReference.h"
#include "support/core/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
using namespace fftrealtest;
using testsupport::GuardedArray;

// Lengths around every boundary where the kernels change what they skip (an eighth, a quarter,
// a half of the complex points), odd lengths (the last complex point half zero), none and all.
std::vector<std::size_t> nonzeroLengths (std::size_t n)
{
    std::vector<std::size_t> lengths { 0, 1, 2, 3, n, n + 7 };
    for (std::size_t part : { n / 32, n / 16, n / 8, n / 4, n / 2 })
        for (std::size_t len : { part - 1, part, part + 1, part + 2 })
            if (part >= 2)
                lengths.push_back (len);
    lengths.push_back (n - 1);
    std::sort (lengths.begin(), lengths.end());
    lengths.erase (std::unique (lengths.begin(), lengths.end()), lengths.end());
    return lengths;
}

std::vector<float> withZeroTail (std::size_t n, std::size_t nonzero, unsigned seed)
{
    auto x = randomSignal (n, seed);
    std::fill (x.begin() + static_cast<std::ptrdiff_t> (std::min (n, nonzero)), x.end(), 0.0f);
    return x;
}

class FftRealForwardPadded : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! levelRuns ("avx"))
            GTEST_SKIP() << "needs the avx level";
    }
};

TEST_F (FftRealForwardPadded, SameBitsAsThePlainForward)
{
    // Orders 0 to 4 and 20 up take other kernels, which ignore the length; 20 is kept as one of them.
    for (int order = 0; order <= 20; ++order)
    for (int flag : { kFftNoScale, kFftScaleSqrt })
    {
        const std::size_t n = std::size_t { 1 } << order;
        auto spec = makeSpec (order, flag);
        Work work (spec.get());
        for (std::size_t nonzero : nonzeroLengths (n))
        {
            if (order == 20 && nonzero != n / 8)
                continue;
            SCOPED_TRACE (testing::Message() << "order " << order << " flag " << flag << " nonzero " << nonzero);
            const auto x = withZeroTail (n, nonzero, 600u + static_cast<unsigned> (order) * 131u + static_cast<unsigned> (nonzero));
            std::vector<float> want (n);
            ASSERT_EQ (fftRealForward_avx (x.data(), want.data(), spec.get(), work.data), kPrimOk);

            // Out of place to an aligned and to an unaligned destination, then in place.
            const auto length = static_cast<std::int32_t> (nonzero);
            for (std::size_t offset : { 0, 4 })
            {
                GuardedArray<float> dst (n, offset);
                ASSERT_EQ (fftRealForwardPadded_avx (x.data(), dst.data(), spec.get(), work.data, length), kPrimOk);
                EXPECT_TRUE (sameBits (dst.data(), want.data(), n)) << "destination offset " << offset;
                EXPECT_TRUE (dst.guardsIntact());
            }
            GuardedArray<float> inPlace (n, 12);
            std::copy (x.begin(), x.end(), inPlace.data());
            ASSERT_EQ (fftRealForwardPadded_avx (inPlace.data(), inPlace.data(), spec.get(), nullptr, length), kPrimOk);
            EXPECT_TRUE (sameBits (inPlace.data(), want.data(), n)) << "in place, own work area";
            EXPECT_TRUE (inPlace.guardsIntact());
        }
        EXPECT_TRUE (work.guardsIntact());
    }
}

TEST_F (FftRealForwardPadded, SignedZerosGiveEqualValues)
{
    // Zeros of both signs in the live part and -0 in the tail: adding a zero that the plain
    // transform adds may turn -0 into +0, nothing else.
    for (int order : { 8, 11, 13, 16 })
    {
        const std::size_t n = std::size_t { 1 } << order;
        auto spec = makeSpec (order, kFftNoScale);
        Work work (spec.get());
        for (std::size_t nonzero : { n / 16, n / 8, n / 4, n / 2 })
        {
            SCOPED_TRACE (testing::Message() << "order " << order << " nonzero " << nonzero);
            auto x = withZeroTail (n, nonzero, 900u + static_cast<unsigned> (order));
            for (std::size_t i = 0; i < nonzero; i += 3)
                x[i] = (i / 3) % 2 == 0 ? -0.0f : 0.0f;
            for (std::size_t i = nonzero; i < n; i += 2)
                x[i] = -0.0f;
            std::vector<float> want (n), got (n);
            ASSERT_EQ (fftRealForward_avx (x.data(), want.data(), spec.get(), work.data), kPrimOk);
            ASSERT_EQ (fftRealForwardPadded_avx (x.data(), got.data(), spec.get(), work.data, static_cast<std::int32_t> (nonzero)),
                       kPrimOk);
            for (std::size_t k = 0; k < n; ++k)
                ASSERT_EQ (got[k], want[k]) << "element " << k;
        }

        // An all-zero input of -0 only.
        const std::vector<float> negativeZeros (n, -0.0f);
        std::vector<float> want (n), got (n);
        ASSERT_EQ (fftRealForward_avx (negativeZeros.data(), want.data(), spec.get(), work.data), kPrimOk);
        ASSERT_EQ (fftRealForwardPadded_avx (negativeZeros.data(), got.data(), spec.get(), work.data, 0), kPrimOk);
        for (std::size_t k = 0; k < n; ++k)
            ASSERT_EQ (got[k], want[k]) << "order " << order << " element " << k;
    }
}

TEST_F (FftRealForwardPadded, Statuses)
{
    auto spec = makeSpec (10, kFftNoScale);
    std::vector<float> x (1024, 0.5f);
    GuardedArray<float> dst (1024, 0);
    std::fill (dst.data(), dst.data() + 1024, 7.0f);
    EXPECT_EQ (fftRealForwardPadded_avx (x.data(), dst.data(), nullptr, nullptr, 16), kPrimErrNullPointer);
    EXPECT_EQ (fftRealForwardPadded_avx (nullptr, dst.data(), spec.get(), nullptr, 16), kPrimErrNullPointer);
    EXPECT_EQ (fftRealForwardPadded_avx (x.data(), dst.data(), spec.get(), nullptr, -1), kPrimErrBadLength);
    EXPECT_TRUE (std::all_of (dst.data(), dst.data() + 1024, [] (float v) { return v == 7.0f; })) << "an error wrote";
    EXPECT_TRUE (dst.guardsIntact());
}
} // namespace
