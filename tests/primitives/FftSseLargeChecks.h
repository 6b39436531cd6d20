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
// A level table against its formula, computed here from the column-stage view: per column
// group c0 of f columns, per stage of the plan for V row bits (radix 4 while 2, 4 or 6 bits are
// left, else 8; work span h from f on, times the radix), per four work positions p, for the
// factors r: the real parts, then the imaginary parts, of e^(-2 pi i r j / (R L)) with
// L = d h / f and j = c0 + (p mod f) + d floor(p / f). The last radix 4 holds r = 1 and 2 for
// p < h/2 only. Checks the first two groups and the last one in full, and that the whole table
// fits its 4 2^m bytes.
inline void checkLevelTable (const float* table, int m, int V, int B, const std::string& what)
{
    SCOPED_TRACE (what + " m " + std::to_string (m));
    const std::size_t d = std::size_t { 1 } << (m - V), f = std::size_t { 1 } << (B - V);
    const std::size_t groups = d / f;
    std::vector<int> plan;
    for (int off = 0; off < V;)
    {
        const bool four = V - off == 2 || V - off == 4 || V - off == 6;
        plan.push_back (four ? 4 : 8);
        off += four ? 2 : 3;
    }
    std::size_t perGroup = 0;
    for (std::size_t s = 0, h = f; s < plan.size(); h *= static_cast<std::size_t> (plan[s]), ++s)
        perGroup += s + 1 == plan.size() ? h : h * static_cast<std::size_t> (plan[s] - 1);
    EXPECT_LE (groups * perGroup * 8, std::size_t { 4 } << m);

    double worst = 0;
    for (std::size_t group : { std::size_t { 0 }, std::size_t { 1 }, groups - 1 })
    {
        const float* t = table + 2 * group * perGroup;
        const std::size_t c0 = group * f;
        std::size_t h = f;
        for (std::size_t s = 0; s < plan.size(); ++s)
        {
            const auto R = static_cast<std::size_t> (plan[s]);
            const bool last = s + 1 == plan.size();
            const std::size_t L = d * h / f;
            for (std::size_t p0 = 0; p0 < (last ? h / 2 : h); p0 += 4)
                for (std::size_t r = 1; r <= (last ? 2 : R - 1); ++r, t += 8)
                    for (std::size_t lane = 0; lane < 4; ++lane)
                    {
                        const std::size_t p = p0 + lane;
                        const std::size_t j = c0 + p % f + d * (p / f);
                        const double a = -2 * M_PI * static_cast<double> (r * j) / static_cast<double> (R * L);
                        worst = std::max ({ worst, std::abs (t[lane] - std::cos (a)), std::abs (t[4 + lane] - std::sin (a)) });
                    }
            h *= R;
        }
    }
    EXPECT_LE (worst, 1e-7);
}

inline const std::int32_t* largeRowBits (const FftLevel& level)
{
    return std::string (level.name) == "sse4" ? kFftLargeRowBits_sse4 : kFftLargeRowBits_sse2;
}

inline const std::int32_t* largeTileBits (const FftLevel& level)
{
    return std::string (level.name) == "sse4" ? kFftLargeTileBits_sse4 : kFftLargeTileBits_sse2;
}

// The level table of each depth of a record (the record's order less one, then less the row
// bits) against its formula.
inline void checkSseColumnTables (const FftLevel& level, int order, int depths)
{
    auto spec = makeSpec (level, order, kFftNoScale);
    ASSERT_NE (spec, nullptr);
    int levelOrder = order - 1;
    for (int depth = 0; depth < depths; ++depth)
    {
        ASSERT_NE (spec->columnTwiddles[depth], nullptr) << depth;
        checkLevelTable (spec->columnTwiddles[depth], levelOrder, largeRowBits (level)[levelOrder],
                         largeTileBits (level)[levelOrder], std::string (level.name) + " depth " + std::to_string (depth));
        levelOrder -= largeRowBits (level)[levelOrder];
    }
}
} // namespace fftrealtest
