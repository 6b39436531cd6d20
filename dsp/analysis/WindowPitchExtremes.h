// The largest and smallest pitch of a window of frames that moves forward, kept as the window
// moves on rather than scanned again. The pitch analysis stages walk windows a frame or a few
// at a time over long recordings; a scan per window would make them quadratic.
//
// Per kind, the window's frames whose pitch no later frame of the window beats, in frame
// order: the first of them is the window's extreme. Each frame enters and leaves once.
#pragma once

#include "dsp/analysis/AnalysisRecords.h"

#include <cstddef>
#include <vector>

namespace cantorel
{

// FirstOfEqualLeads: an equal later pitch queues behind the earlier one, so the first of equal
// extremes leads, as in a scan that keeps the first one met. Otherwise the later one takes its
// place; then a NaN pitch also displaces every frame before it and is displaced by the next,
// whereas with FirstOfEqualLeads a NaN never compares, and a caller whose pitches may be NaN
// scans instead.
template <bool FirstOfEqualLeads>
class WindowPitchExtremes
{
public:
    // Moves the window to frames first to end (inclusive, first <= end), taking in those past
    // the last one taken in for which counts (frame) holds. A window that starts or ends before
    // the last one did is taken in afresh. The frames' pitches must not have changed since they
    // were taken in (else forget them).
    template <typename Counts>
    void cover (const AnalysisFrame* f, int first, int end, Counts counts)
    {
        coverFrames<false> (f, first, end, counts);
    }

    // Every frame counts: the window's end frame is always kept, so neither queue runs dry.
    void cover (const AnalysisFrame* f, int first, int end)
    {
        coverFrames<true> (f, first, end, [] (const AnalysisFrame&) { return true; });
    }

    // Forgets every frame taken in; the next one taken in is the one after lastKept.
    void forget (int lastKept)
    {
        highs.clear();
        lows.clear();
        highHead = lowHead = 0;
        keptEnd = lastKept;
    }

    // Whether the window holds a frame taken in (always, when every frame counts).
    bool hasHighest() const { return highHead < highs.size(); }
    bool hasLowest() const { return lowHead < lows.size(); }

    // The frames of the window's largest and smallest pitch.
    int highestFrame() const { return highs[highHead]; }
    int lowestFrame() const { return lows[lowHead]; }

private:
    template <bool EveryFrameCounts, typename Counts>
    void coverFrames (const AnalysisFrame* f, int first, int end, Counts counts)
    {
        if (first < keptFirst || end < keptEnd)
            forget (first - 1);
        while (keptEnd < end)
        {
            const int i = ++keptEnd;
            if (! counts (f[i]))
                continue;
            while (highs.size() > highHead && displacesHighest (f[highs.back()].pitch, f[i].pitch))
                highs.pop_back();
            highs.push_back (i);
            while (lows.size() > lowHead && displacesLowest (f[lows.back()].pitch, f[i].pitch))
                lows.pop_back();
            lows.push_back (i);
        }
        keptFirst = first;
        while ((EveryFrameCounts || highHead < highs.size()) && highs[highHead] < first)
            ++highHead;
        while ((EveryFrameCounts || lowHead < lows.size()) && lows[lowHead] < first)
            ++lowHead;
    }

    static bool displacesHighest (float kept, float later)
    {
        if constexpr (FirstOfEqualLeads)
            return kept < later;
        else
            return ! (kept > later);
    }

    static bool displacesLowest (float kept, float later)
    {
        if constexpr (FirstOfEqualLeads)
            return kept > later;
        else
            return ! (kept < later);
    }

    std::vector<int> highs, lows;
    std::size_t highHead = 0, lowHead = 0;
    int keptFirst = 0, keptEnd = -1;
};

} // namespace cantorel
