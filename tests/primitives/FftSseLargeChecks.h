// The checks of the SSE levels' large-order method, shared by the default run and the slow
// run (the orders whose cases need gigabytes or minutes).
#pragma once

#include "FftRealReference.h"

#include "dsp/primitives/sse2/FftRealSetup_sse2.h"
#include "dsp/primitives/sse4/FftRealSetup_sse4.h"
#include "support/core/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fftrealtest
{
// The SSE levels whose large orders this run covers.
inline std::vector<const FftLevel*> sseLevelsToRun()
{
    std::vector<const FftLevel*> run;
    for (const FftLevel* l : fftLevelsToRun())
        if (l->largestOrder < kFftMaxOrder)
            run.push_back (l);
    return run;
}

// Forward and inverse against FFTW in double precision: out of place from a source 8 bytes off
// a 32-byte boundary into a destination 4 bytes off (the row kernel then goes through the work
// area), and in place; out of place leaves the source as it was, in place gives the same bits.
inline void checkSseAgainstReference (const FftLevel& level, int order)
{
    using testsupport::GuardedArray;
    SCOPED_TRACE (std::string (level.name) + " order " + std::to_string (order));
    const std::size_t n = std::size_t { 1 } << order;
    auto spec = makeSpec (level, order, kFftNoScale);
    ASSERT_NE (spec, nullptr);
    Work work (spec.get(), 4);

    for (bool inverse : { false, true })
    {
        const char* dir = inverse ? "inverse" : "forward";
        const auto input = randomSignal (n, (inverse ? 2000u : 1000u) + static_cast<unsigned> (order));
        const Transform t = level.transform (inverse);
        GuardedArray<float> src (n, 8), dst (n, 4);
        std::copy (input.begin(), input.end(), src.data());
        ASSERT_EQ (t (src.data(), dst.data(), spec.get(), work.data), kPrimOk);
        {
            const auto want = inverse ? referenceInverse (input) : referenceForward (input);
            const Error e = compare (dst.data(), want);
            EXPECT_LE (e.relativeRms, 1e-6) << dir;
            EXPECT_LE (e.maxRelative, 2e-6) << dir;
        }
        EXPECT_TRUE (sameBits (src.data(), input.data(), n)) << dir << " wrote its source";
        EXPECT_TRUE (dst.guardsIntact()) << dir;

        GuardedArray<float> data (n, 0);
        std::copy (input.begin(), input.end(), data.data());
        ASSERT_EQ (t (data.data(), data.data(), spec.get(), nullptr), kPrimOk);
        EXPECT_TRUE (sameBits (data.data(), dst.data(), n)) << dir << " in place";
        EXPECT_TRUE (data.guardsIntact() && src.guardsIntact()) << dir;
    }
    EXPECT_TRUE (work.guardsIntact());
}

// Flags 1 and 2 scale each value once by 2^-order, so the result is the unscaled one times
// that power of two to the bit; the scaled round trips return x.
inline void checkSseScaling (const FftLevel& level, int order)
{
    SCOPED_TRACE (std::string (level.name) + " order " + std::to_string (order));
    const std::size_t n = std::size_t { 1 } << order;
    const auto x = randomSignal (n, 3000u + static_cast<unsigned> (order));
    std::vector<float> unscaledSpectrum (n), unscaledBack (n);
    {
        auto plain = makeSpec (level, order, kFftNoScale);
        ASSERT_NE (plain, nullptr);
        ASSERT_EQ (level.forward (x.data(), unscaledSpectrum.data(), plain.get(), nullptr), kPrimOk);
        ASSERT_EQ (level.inverse (unscaledSpectrum.data(), unscaledBack.data(), plain.get(), nullptr), kPrimOk);
    }
    const float factor = std::ldexp (1.0f, -order);
    for (int flag : { kFftScaleForward, kFftScaleInverse })
    {
        auto spec = makeSpec (level, order, flag);
        ASSERT_NE (spec, nullptr);
        std::vector<float> spectrum (n), back (n);
        ASSERT_EQ (level.forward (x.data(), spectrum.data(), spec.get(), nullptr), kPrimOk);
        ASSERT_EQ (level.inverse (spectrum.data(), back.data(), spec.get(), nullptr), kPrimOk);
        const std::vector<float>& plain = flag == kFftScaleForward ? unscaledSpectrum : unscaledBack;
        const std::vector<float>& scaled = flag == kFftScaleForward ? spectrum : back;
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (scaled[i] != plain[i] * factor)
                ++mismatches;
        EXPECT_EQ (mismatches, 0u) << "flag " << flag;
        double err = 0, ref = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            err += (static_cast<double> (back[i]) - x[i]) * (static_cast<double> (back[i]) - x[i]);
            ref += static_cast<double> (x[i]) * x[i];
        }
        EXPECT_LE (std::sqrt (err / ref), 1e-6) << "flag " << flag << " round trip";
    }
}

// For the orders too large for an FFTW reference in the test's memory: the round trip of the
// inverse-scaled record returns x, and 32 random bins of the forward result equal direct sums
// in double precision.
inline void checkSseBinsAndRoundTrip (const FftLevel& level, int order)
{
    SCOPED_TRACE (std::string (level.name) + " order " + std::to_string (order));
    const std::size_t n = std::size_t { 1 } << order;
    const auto x = randomSignal (n, 4000u + static_cast<unsigned> (order));
    auto spec = makeSpec (level, order, kFftScaleInverse);
    ASSERT_NE (spec, nullptr);
    std::vector<float> spectrum (n);
    ASSERT_EQ (level.forward (x.data(), spectrum.data(), spec.get(), nullptr), kPrimOk);

    std::mt19937 rng (static_cast<unsigned> (order));
    std::uniform_int_distribution<std::size_t> bin (1, n / 2 - 1);
    double sumSquares = 0;
    for (float v : x)
        sumSquares += static_cast<double> (v) * v;
    const double typical = std::sqrt (sumSquares); // the expected magnitude of a bin
    for (int i = 0; i < 32; ++i)
    {
        const std::size_t k = bin (rng);
        double re = 0, im = 0;
        // The phasor is set exactly (k j mod N in integers) every 1024 samples and rotated
        // in between.
        const double step = 6.283185307179586 * static_cast<double> (k) / static_cast<double> (n);
        const double sc = std::cos (step), ss = -std::sin (step);
        for (std::size_t j0 = 0; j0 < n; j0 += 1024)
        {
            const double a = 6.283185307179586 * static_cast<double> ((k * j0) & (n - 1)) / static_cast<double> (n);
            double wr = std::cos (a), wi = -std::sin (a);
            for (std::size_t j = j0; j < j0 + 1024; ++j)
            {
                re += x[j] * wr;
                im += x[j] * wi;
                const double t = wr * sc - wi * ss;
                wi = wr * ss + wi * sc;
                wr = t;
            }
        }
        const double dr = spectrum[2 * k] - re, di = spectrum[2 * k + 1] - im;
        EXPECT_LE (std::sqrt (dr * dr + di * di), 1e-5 * typical) << "bin " << k;
    }

    std::vector<float> back (n);
    ASSERT_EQ (level.inverse (spectrum.data(), back.data(), spec.get(), nullptr), kPrimOk);
    double err = 0;
    for (std::size_t i = 0; i < n; ++i)
        err += (static_cast<double> (back[i]) - x[i]) * (static_cast<double> (back[i]) - x[i]);
    EXPECT_LE (std::sqrt (err / sumSquares), 2e-6);
}
// The column table of each depth is e^(-2 pi i p / 2^k) for p below 2^(k-2), k the complex
// order of that depth's transform (the record's order less one, then less the row bits).
inline void checkSseColumnTables (const FftLevel& level, int order, int depths)
{
    const bool sse4 = std::string (level.name) == "sse4";
    auto spec = makeSpec (level, order, kFftNoScale);
    ASSERT_NE (spec, nullptr);
    int levelOrder = order - 1;
    for (int depth = 0; depth < depths; ++depth)
    {
        const std::size_t quarter = std::size_t { 1 } << (levelOrder - 2);
        const float* t = spec->columnTwiddles[depth];
        ASSERT_NE (t, nullptr) << depth;
        double worst = 0;
        for (std::size_t p = 0; p < quarter; p += 1 + p / 64)
        {
            const double a = 2 * M_PI * static_cast<double> (p) / static_cast<double> (4 * quarter);
            worst = std::max ({ worst, std::abs (t[2 * p] - std::cos (a)), std::abs (t[2 * p + 1] + std::sin (a)) });
        }
        EXPECT_LE (worst, 1e-7) << level.name << " order " << order << " depth " << depth;
        levelOrder -= sse4 ? fftLargeRowBits_sse4 (levelOrder) : fftLargeRowBits_sse2 (levelOrder);
    }
}
} // namespace fftrealtest
