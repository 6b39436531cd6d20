/*
 * Re-finds pitch marks over one region of a recording at a period derived from a target pitch,
 * then splices them into the mark store. The region's channels are summed to mono in fixed chunks
 * into the finder's buffer. After each chunk, the nested loop places as many marks as the buffered
 * samples allow, using the base finder's lag search and peak adjustment. The old marks are copied
 * first because the store is rewritten at the end, and the finder is restarted both before and
 * after the region.
 */
#include "dsp/analysis/CTRELLANExtendedAnalysis.h"

#include "dsp/analysis/CPitchMarksIf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace cantorel
{

// The lambda is the only place the private constructor is called; createChecked receives it along
// with the arguments and returns its status.
int CTRELLANExtendedAnalysis::create (CTRELLANExtendedAnalysis** out, CPitchMarksIf* marks, float sampleRate,
                                      int channels, int blockLength, bool useTracker, int bufferLength)
{
    return createChecked (out, marks, sampleRate, channels, blockLength, useTracker, bufferLength,
                          [&] { return new CTRELLANExtendedAnalysis (marks, sampleRate, channels); });
}

int CTRELLANExtendedAnalysis::reanalyseRange (const float* const* arrays, int n, int firstMark, float targetPitch)
{
    PitchMark* old = nullptr;
    const int oldCount = marks->getMarks (&old);
    // The mark count is fetched before the checks because firstMark is validated against it.
    if (arrays == nullptr || n < 1 || firstMark < 0 || firstMark >= oldCount || ! std::isfinite (targetPitch))
        return tvrfErrBadArgument;
    // A snapshot is needed because setMarks at the end rewrites the store that old points into,
    // while the nearest-mark lookups read the old marks throughout.
    const std::vector<PitchMark> before (old, old + oldCount);
    const std::int64_t start = before[static_cast<std::size_t> (firstMark)].position;

    // targetPitch is a MIDI-style note number: 69 gives 440 Hz, so at 44100 Hz the period is about
    // 100.2 samples; it is capped at two block lengths.
    const float period = std::min (sampleRate / (440.0f * std::pow (2.0f, (targetPitch - 69.0f) / 12.0f)),
                                   static_cast<float> (2 * blockLength));
    // The negated comparison also refuses a NaN period, and a period under one sample from a very
    // high pitch.
    if (! (period >= 1.0f))
        return tvrfErrBadArgument;

    restart (false);
    applyPeriod (period, period / 16.0f);
    selectCorrelator();
    // Seeds the first candidate at start plus halfLength.
    lastMark = start;

    std::vector<PitchMark> found;
    found.reserve (static_cast<std::size_t> (blockLength));
    std::int64_t lastStored = start;
    const int chunk = 4 * blockLength;

    auto placeMarks = [&]
    {
        // The correlation reads one and a half analysis lengths.
        while (fill >= analysisLength + halfLength)
        {
            const std::int64_t candidate = lastMark + halfLength;
            const int k = findLag();
            previousLag = k;
            // A lag that falls more than four minimum periods short of halfLength is refined
            // towards a peak; the mark then sits that many samples before the candidate.
            int moved = k;
            if (halfLength - k > 4 * minPeriod)
                moved = moveTowardsPeak (k, halfLength - k, true);
            std::int64_t newMark = candidate - moved;
            int length = static_cast<int> (newMark - lastMark);
            // A mark closer than a quarter minimum period to the last stored one falls back to the
            // previous period, at least one sample, so the loop always advances.
            if (newMark < lastStored + minPeriod / 4)
            {
                length = std::max (1, previousPeriodLength);
                newMark = lastMark + length;
            }
            // Too few samples are buffered for this period, so it waits for the next chunk;
            // nothing was consumed and lastMark is unchanged, so the step is recomputed then.
            if (fill < length)
                return;
            const float strength = onsetStrength (length);
            consume (length);
            lastMark = newMark;
            previousPeriodLength = length;
            onsetPrevious = onsetCurrent;
            onsetCurrent = strength > 0.7f;
            // Marks past the region still consume samples and update the onset state, but are not
            // stored.
            if (newMark >= start + n)
                continue;

            // Level and spread come from the old mark nearest to the new one.
            int nearest = 0;
            // Walks forward only while each old mark is strictly nearer than the one before, so it
            // relies on ascending positions and stops at the first tie.
            for (std::size_t j = 1; j < before.size(); ++j)
            {
                if (std::llabs (before[j].position - newMark) >= std::llabs (before[j - 1].position - newMark))
                    break;
                nearest = static_cast<int> (j);
            }
            PitchMark m {};
            m.position = static_cast<std::int32_t> (newMark);
            m.level = before[static_cast<std::size_t> (nearest)].level;
            m.onsetStrength = strength;
            m.voicing = 12.0f;
            m.peakSpread = before[static_cast<std::size_t> (nearest)].peakSpread;
            m.period = measuredPeriod (k);
            found.push_back (m);
            lastStored = newMark;
            // After a stored mark, the search window becomes half the target period, at least a
            // quarter minimum period and never more than quarterLength.
            searchRange = std::min (quarterLength, static_cast<int> (std::max (period / 2.0f, static_cast<float> (minPeriod / 4))));
        }
    };

    // Chunks are four block lengths each; a short last piece is padded with zeros to a whole
    // chunk, and once the buffer cannot take another chunk the rest of the region is not read.
    for (int offset = 0; offset < n; offset += chunk)
    {
        const int count = std::min (chunk, n - offset);
        if (fill + chunk > bufferLength)
            break;
        for (int i = 0; i < chunk; ++i)
        {
            float sum = 0.0f;
            if (i < count)
                for (int c = 0; c < numChannels; ++c)
                    sum += arrays[c][offset + i];
            buffer[fill + i] = sum;
        }
        fill += chunk;
        placeMarks();
    }

    // Old marks before the region, the region's first mark with its new period, the new
    // marks, then the old marks after the one nearest to the last new mark.
    std::vector<PitchMark> rebuilt (before.begin(), before.begin() + firstMark + 1);
    if (! found.empty())
    {
        // The first mark's period becomes its distance to the first new mark.
        rebuilt.back().period = static_cast<float> (found.front().position - start);
        rebuilt.insert (rebuilt.end(), found.begin(), found.end());
        // Old marks resume after the one nearest the last new mark, never before firstMark + 1,
        // and only those lying beyond the last new mark; a negative result keeps none of them.
        const int after = marks->findNearest (firstMark, found.back().position);
        const std::size_t from = after < 0 ? before.size() : static_cast<std::size_t> (after) + 1;
        for (std::size_t j = std::max (from, static_cast<std::size_t> (firstMark) + 1); j < before.size(); ++j)
            if (before[j].position > found.back().position)
                rebuilt.push_back (before[j]);
    }
    else
        rebuilt.insert (rebuilt.end(), before.begin() + firstMark + 1, before.end());

    // Restarting again keeps the region's finder state out of later calls.
    restart (false);
    return marks->setMarks (rebuilt.data(), static_cast<int> (rebuilt.size()));
}

} // namespace cantorel
