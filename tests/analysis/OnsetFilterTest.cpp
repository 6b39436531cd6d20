// The two-tap filter of the onset measure: its peak must be the one a sample-by-sample loop
// finds, at every processor level, over any split of the input into calls.
#include "InstalledLevels.h"
#include "dsp/analysis/CSimpleFIRFilter.h"
#include "dsp/analysis/CSimpleIIRFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
// The filter as one loop, carrying the previous input between calls.
struct ReferenceFir
{
    float b0, b1, previous = 0.0f;

    float peak (const float* x, int n)
    {
        float p = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            const float y = b0 * x[i] + b1 * previous;
            previous = x[i];
            p = std::max (p, std::fabs (y));
        }
        return p;
    }
};

std::uint32_t bitsOf (float f)
{
    std::uint32_t u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}

class OnsetFilter : public analysistest::InstalledLevelTest
{
};

TEST_P (OnsetFilter, PeakMatchesTheOneSampleLoopBitForBit)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> input (3000);
    for (auto& v : input)
        v = value (random);
    // Odd values the scan must treat as the loop does: a NaN is never the peak, signed zeros,
    // an infinity, and a run where the largest output falls on a chunk's last sample.
    input[300] = std::numeric_limits<float>::quiet_NaN();
    input[301] = -0.0f;
    input[302] = 0.0f;
    input[1700] = std::numeric_limits<float>::infinity();
    input[767] = 40.0f;

    // Call lengths around the filter's chunk of 256, and the lengths the mark finder uses.
    const int splits[][4] = { { 1, 2, 3, 4 }, { 255, 256, 257, 1 }, { 512, 513, 100, 7 }, { 551, 551, 551, 551 } };
    for (const float c : { -0.95f, 0.5f })
        for (const auto& split : splits)
        {
            CSimpleFIRFilter* made = nullptr;
            ASSERT_EQ (CSimpleFIRFilter::create (&made, c), 0);
            std::unique_ptr<CSimpleFIRFilter> filter (made);
            ReferenceFir reference { 1.0f - std::fabs (c), c };
            int at = 0;
            for (int call = 0; at < static_cast<int> (input.size()); ++call)
            {
                const int n = std::min (split[call % 4], static_cast<int> (input.size()) - at);
                const float expected = reference.peak (input.data() + at, n);
                EXPECT_EQ (bitsOf (filter->processPeak (input.data() + at, n)), bitsOf (expected))
                    << "c " << c << ", call at " << at << ", length " << n;
                at += n;
            }
        }
}

TEST_P (OnsetFilter, AnEmptyCallKeepsThePreviousInput)
{
    CSimpleFIRFilter* made = nullptr;
    ASSERT_EQ (CSimpleFIRFilter::create (&made, -0.5f), 0);
    std::unique_ptr<CSimpleFIRFilter> filter (made);
    const float one = 1.0f, zero = 0.0f;
    EXPECT_EQ (filter->processPeak (&one, 1), 0.5f);
    EXPECT_EQ (filter->processPeak (&one, 0), 0.0f);
    // y = 0.5 * 0 - 0.5 * 1: the 1 from two calls back is still the previous input.
    EXPECT_EQ (filter->processPeak (&zero, 1), 0.5f);
}

// The one-pole low-pass: each output adds the anti-denormal offset as written, so silences
// after a burst decay to the same floor and the peaks keep every bit.
TEST (OnsetLowPass, PeakAndStateMatchTheLiteralLoopThroughSilences)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> input;
    for (const float scale : { 1.0f, 1e-12f, 1e-28f })
    {
        for (int k = 0; k < 200; ++k)
            input.push_back (scale * value (random));
        input.insert (input.end(), 1500, 0.0f);
    }
    for (int k = 0; k < 40; ++k)
        input.push_back (1e-40f * static_cast<float> (k % 5 - 2));
    input.push_back (std::numeric_limits<float>::infinity());
    input.insert (input.end(), 5, 0.0f);
    input.push_back (std::numeric_limits<float>::quiet_NaN());
    input.insert (input.end(), 5, 0.25f);

    const float c = -0.9f;
    const float a = -c, g = 1.0f + c;
    CSimpleIIRFilter* made = nullptr;
    ASSERT_EQ (CSimpleIIRFilter::create (&made, c), 0);
    std::unique_ptr<CSimpleIIRFilter> filter (made);
    float y = 0.0f;
    int at = 0;
    // Calls of the lengths periods have, the state carried between them; every peak compared.
    for (int call = 0; at < static_cast<int> (input.size()); ++call)
    {
        const int n = std::min (static_cast<int> (input.size()) - at, 20 + (call * 13) % 90);
        float expected = 0.0f;
        for (int i = at; i < at + n; ++i)
        {
            y = g * input[static_cast<std::size_t> (i)] + a * y + 1e-24f;
            expected = std::max (expected, std::fabs (y));
        }
        ASSERT_EQ (bitsOf (filter->processPeak (input.data() + at, n)), bitsOf (expected)) << "call at " << at;
        at += n;
    }
}

INSTANTIATE_FOR_EVERY_LEVEL (OnsetFilter);
} // namespace
