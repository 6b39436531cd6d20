// The checks every large order (real orders 20 to 29) gets, shared by the default run (the
// orders whose cases fit in well under a gigabyte) and the slow run (the rest).
#pragma once

#include "FftRealReference.h"

#include "dsp/primitives/avx/FftRealTransforms_avx.h"
#include "support/core/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace fftrealtest
{
// Forward and inverse against FFTW in double precision, out of place into a destination 4
// bytes off a 32-byte boundary (the row kernel then works through the work area) and in place;
// out of place the source is left as it was, in place gives the same bits.
inline void checkAgainstReference (int order)
{
    using testsupport::GuardedArray;
    const std::size_t n = std::size_t { 1 } << order;
    auto spec = makeSpec (order, kFftNoScale);
    ASSERT_NE (spec, nullptr);
    Work work (spec.get());

    for (bool inverse : { false, true })
    {
        const char* dir = inverse ? "inverse" : "forward";
        const auto input = randomSignal (n, (inverse ? 2000u : 1000u) + static_cast<unsigned> (order));
        const Transform t = inverse ? &fftRealInverse_avx : &fftRealForward_avx;
        GuardedArray<float> src (n, 0), dst (n, 4);
        std::copy (input.begin(), input.end(), src.data());
        ASSERT_EQ (t (src.data(), dst.data(), spec.get(), work.data), kPrimOk);
        {
            const auto want = inverse ? referenceInverse (input) : referenceForward (input);
            const Error e = compare (dst.data(), want);
            EXPECT_LE (e.relativeRms, 1e-6) << dir << ", order " << order;
            EXPECT_LE (e.maxRelative, 2e-6) << dir << ", order " << order;
        }
        EXPECT_TRUE (sameBits (src.data(), input.data(), n)) << dir << " wrote its source, order " << order;
        EXPECT_TRUE (dst.guardsIntact()) << dir << ", order " << order;

        // In place, at another offset: the same bits.
        GuardedArray<float> data (n, 12);
        std::copy (input.begin(), input.end(), data.data());
        ASSERT_EQ (t (data.data(), data.data(), spec.get(), work.data), kPrimOk);
        EXPECT_TRUE (sameBits (data.data(), dst.data(), n)) << dir << " in place, order " << order;
        EXPECT_TRUE (data.guardsIntact() && src.guardsIntact()) << dir << ", order " << order;
    }
    EXPECT_TRUE (work.guardsIntact()) << "order " << order;
}

// Flags 1 and 2 scale each value once by 2^-order, so the result is the unscaled one times
// that power of two to the bit; flag 4 stays within the reference bounds; every scaled round
// trip returns x, the unscaled one N x.
inline void checkScaling (int order)
{
    const std::size_t n = std::size_t { 1 } << order;
    const auto x = randomSignal (n, 3000u + static_cast<unsigned> (order));
    auto plain = makeSpec (order, kFftNoScale);
    ASSERT_NE (plain, nullptr);
    std::vector<float> unscaledSpectrum (n), unscaledBack (n);
    ASSERT_EQ (fftRealForward_avx (x.data(), unscaledSpectrum.data(), plain.get(), nullptr), kPrimOk);
    ASSERT_EQ (fftRealInverse_avx (unscaledSpectrum.data(), unscaledBack.data(), plain.get(), nullptr), kPrimOk);
    plain.reset();

    const float factor = std::ldexp (1.0f, -order);
    for (int flag : { kFftScaleForward, kFftScaleInverse, kFftScaleSqrt })
    {
        auto spec = makeSpec (order, flag);
        ASSERT_NE (spec, nullptr);
        std::vector<float> spectrum (n), back (n);
        ASSERT_EQ (fftRealForward_avx (x.data(), spectrum.data(), spec.get(), nullptr), kPrimOk);
        ASSERT_EQ (fftRealInverse_avx (spectrum.data(), back.data(), spec.get(), nullptr), kPrimOk);
        if (flag == kFftScaleForward)
        {
            std::vector<float> want (unscaledSpectrum);
            for (auto& v : want)
                v *= factor;
            EXPECT_TRUE (sameBits (spectrum.data(), want.data(), n)) << "flag 1, order " << order;
        }
        if (flag == kFftScaleInverse)
        {
            std::vector<float> want (unscaledBack);
            for (auto& v : want)
                v *= factor;
            EXPECT_TRUE (sameBits (back.data(), want.data(), n)) << "flag 2, order " << order;
        }
        if (flag == kFftScaleSqrt)
        {
            auto want = referenceForward (x);
            const double s = 1.0 / std::sqrt (static_cast<double> (n));
            for (auto& v : want)
                v *= s;
            const Error e = compare (spectrum.data(), want);
            EXPECT_LE (e.relativeRms, 1e-6) << "flag 4, order " << order;
            EXPECT_LE (e.maxRelative, 2e-6) << "flag 4, order " << order;
        }
        const Error e = compare (back.data(), std::vector<double> (x.begin(), x.end()));
        EXPECT_LE (e.relativeRms, 1e-6) << "round trip, flag " << flag << ", order " << order;
        EXPECT_LE (e.maxRelative, 4e-6) << "round trip, flag " << flag << ", order " << order;
    }
    std::vector<double> nx (x.begin(), x.end());
    for (auto& v : nx)
        v *= static_cast<double> (n);
    const Error e = compare (unscaledBack.data(), nx);
    EXPECT_LE (e.relativeRms, 1e-6) << "round trip, flag 8, order " << order;
    EXPECT_LE (e.maxRelative, 4e-6) << "round trip, flag 8, order " << order;
}
} // namespace fftrealtest
