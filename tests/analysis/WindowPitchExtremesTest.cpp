// The kept extremes of a moving window against a scan of each window, on pitches with many
// ties (the stages cut at the extreme's frame, so which of equal frames leads matters), with
// windows that mostly move forward, sometimes step back, and skip frames that do not count.
#include "dsp/analysis/WindowPitchExtremes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
// Frame indices of the highest and lowest pitch; -1 means no frame in the window counted.
struct Scan
{
    int highest = -1, lowest = -1;
};

// Scans the inclusive window first..end. When firstOfEqualLeads is true, the strict comparisons
// keep the earliest of equal pitches; otherwise >= and <= keep the latest. So with pitches 31 and
// 31, the highest is first or first + 1. With voicedOnly, frames whose voiced is 0 are skipped.
Scan scan (const std::vector<AnalysisFrame>& f, int first, int end, bool firstOfEqualLeads, bool voicedOnly)
{
    Scan x;
    for (int i = first; i <= end; ++i)
    {
        if (voicedOnly && f[i].voiced == 0)
            continue;
        const float p = f[i].pitch;
        if (x.highest < 0 || (firstOfEqualLeads ? p > f[x.highest].pitch : p >= f[x.highest].pitch))
            x.highest = i;
        if (x.lowest < 0 || (firstOfEqualLeads ? p < f[x.lowest].pitch : p <= f[x.lowest].pitch))
            x.lowest = i;
    }
    return x;
}

template <bool FirstOfEqualLeads>
void expectScanAgrees (bool voicedOnly, unsigned seed)
{
    std::mt19937 rng (seed);
    // Five integer pitches halved give only the values 30 to 32, so ties are common. A coin value
    // below 3 makes about three frames in ten unvoiced.
    std::uniform_int_distribution<int> pitch (60, 64), coin (0, 9);
    std::vector<AnalysisFrame> f (400);
    for (auto& x : f)
        x = { static_cast<float> (pitch (rng)) * 0.5f, 0.5f, coin (rng) < 3 ? 0 : 1, 0 };

    cantorel::WindowPitchExtremes<FirstOfEqualLeads> kept;
    int first = 0, end = 0;
    for (int step = 0; step < 2000; ++step)
    {
        // Case 0 moves the start back three frames and case 1 the end back two. Otherwise the
        // start moves by 0 or 1 and the end grows by 0 to 3.
        switch (coin (rng))
        {
            case 0: first = std::max (0, first - 3); break;     // starts earlier
            case 1: end = std::max (first, end - 2); break;     // ends earlier
            default: first += coin (rng) < 5 ? 1 : 0; end += coin (rng) % 4; break;
        }
        // After this clamp, 0 <= first <= end <= last index, so the window always holds at least
        // one frame.
        end = std::min (std::max (end, first), static_cast<int> (f.size()) - 1);
        first = std::min (first, end);
        if (voicedOnly)
            kept.cover (f.data(), first, end, [] (const AnalysisFrame& x) { return x.voiced != 0; });
        else
            kept.cover (f.data(), first, end);

        const Scan want = scan (f, first, end, FirstOfEqualLeads, voicedOnly);
        ASSERT_EQ (kept.hasHighest(), want.highest >= 0) << "window " << first << " to " << end;
        ASSERT_EQ (kept.hasLowest(), want.lowest >= 0) << "window " << first << " to " << end;
        // lowest is checked inside this branch because any window with a counted frame has both
        // extremes.
        if (want.highest >= 0)
        {
            ASSERT_EQ (kept.highestFrame(), want.highest) << "window " << first << " to " << end;
            ASSERT_EQ (kept.lowestFrame(), want.lowest) << "window " << first << " to " << end;
        }
        // Reaching the last frame restarts at 0..0, a large backward jump for the kept state.
        if (end == static_cast<int> (f.size()) - 1)
            first = end = 0;
    }
}
} // namespace

TEST (WindowPitchExtremes, AgreesWithAScanOfEveryWindowForEitherTieRule)
{
    for (const bool voicedOnly : { false, true })
        for (unsigned seed = 1; seed <= 4; ++seed)
        {
            SCOPED_TRACE (testing::Message() << "voiced only " << voicedOnly << ", seed " << seed);
            expectScanAgrees<true> (voicedOnly, seed);
            expectScanAgrees<false> (voicedOnly, seed);
        }
}
