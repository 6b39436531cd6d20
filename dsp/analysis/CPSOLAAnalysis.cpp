#include "dsp/analysis/CPSOLAAnalysis.h"

#include "dsp/analysis/CKKF.h"
#include "dsp/analysis/CPitchMarksIf.h"
#include "dsp/analysis/CPitchTrack.h"
#include "dsp/analysis/CSimpleFIRFilter.h"
#include "dsp/analysis/CSimpleIIRFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using tvrSPAdapter::CKKF;

int CPSOLAAnalysis::create (CPSOLAAnalysis** out, CPitchMarksIf* marks, float sampleRate, int channels,
                            int blockLength, bool useTracker, int bufferLength)
{
    return createChecked (out, marks, sampleRate, channels, blockLength, useTracker, bufferLength,
                          [&] { return new CPSOLAAnalysis (marks, sampleRate, channels); });
}

int CPSOLAAnalysis::destroy (CPSOLAAnalysis** analysis)
{
    if (analysis == nullptr || *analysis == nullptr)
        return tvrfErrBadArgument;
    delete *analysis;
    *analysis = nullptr;
    return tvrfOk;
}

CPSOLAAnalysis::CPSOLAAnalysis (CPitchMarksIf* marks_, float sampleRate_, int channels)
    : marks (marks_), numChannels (channels), sampleRate (sampleRate_)
{
}

CPSOLAAnalysis::~CPSOLAAnalysis()
{
    for (auto*& c : correlators)
        if (c != nullptr)
            CKKF::destroy (&c);
    delete lowPass;
    delete highPass;
    if (tracker != nullptr)
        CPitchTrack::destroy (&tracker);
    buffer = nullptr;
    tvrfFreeAndClear (&storage);
    tvrfFreeAndClear (&trackerBuffer);
}

int CPSOLAAnalysis::build (int requested, bool wantTracker, int requestedBufferLength)
{
    // Rate classes: below 32 kHz, 64 kHz, 128 kHz, 256 kHz, and above.
    const int rateClass = sampleRate < 32000.0f ? 0 : sampleRate < 64000.0f ? 1
                        : sampleRate < 128000.0f ? 2 : sampleRate < 256000.0f ? 3 : 4;
    hop = 512 << rateClass;
    flushLength = 4096 << rateClass;
    const int defaultBuffer = 16384 << rateClass;

    if (requested > 0)
    {
        useTracker = wantTracker;
        blockLength = requested << std::max (0, rateClass - 1);
        minPeriod = (useTracker ? 16 : 64) << rateClass;
        initialAnalysisLength = blockLength;
        initialHalfLength = blockLength / 2;
        initialQuarterLength = blockLength / 4;
        initialSearchRange = requested >= 1024 ? initialQuarterLength
                           : requested >= 512 ? initialQuarterLength / 4 : initialQuarterLength / 2;
    }
    else
    {
        useTracker = false;
        blockLength = 256 << rateClass;
        initialAnalysisLength = blockLength;
        initialHalfLength = blockLength / 2;
        initialQuarterLength = blockLength / 4;
        initialSearchRange = blockLength / 2;
        if (requested == 0)
            minPeriod = blockLength;
        else
        {
            minPeriod = blockLength / 4;
            hop = blockLength / 2;
        }
    }
    bufferLength = requestedBufferLength > 0 ? requestedBufferLength : defaultBuffer;
    // The correlation reads up to three block lengths from the buffer start.
    if (bufferLength < std::max (4 * blockLength, flushLength))
        return tvrfErrBadArgument;

    storage = tvrfAllocFloats (2 * bufferLength);
    if (storage == nullptr)
        return tvrfErrOutOfMemory;
    buffer = storage;

    if (CSimpleIIRFilter::create (&lowPass, -0.9f) != tvrfOk || CSimpleFIRFilter::create (&highPass, -0.5f) != tvrfOk)
        return tvrfErrOutOfMemory;

    if (useTracker)
    {
        const int lengths[5] = { blockLength / 4, blockLength / 2, blockLength, 2 * blockLength, 4 * blockLength };
        for (int i = 0; i < 5; ++i)
            if (const int status = CKKF::create (&correlators[i], lengths[i]))
                return status;
        numCorrelators = 5;
        if (const int status = CPitchTrack::create (&tracker, sampleRate, 1, 1))
            return status;
        trackerBuffer = tvrfAllocFloats (bufferLength);
        if (trackerBuffer == nullptr)
            return tvrfErrOutOfMemory;
    }
    else
    {
        if (const int status = CKKF::create (&correlators[0], 2 * blockLength))
            return status;
        numCorrelators = 1;
    }

    if (marks->getNumMarks() == 0)
        marks->appendMark (0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    return restart (false);
}

int CPSOLAAnalysis::reset()
{
    return restart (true);
}

int CPSOLAAnalysis::restart (bool restartStore)
{
    analysisLength = initialAnalysisLength;
    halfLength = initialHalfLength;
    quarterLength = initialQuarterLength;
    searchRange = initialSearchRange;
    lastMark = 0;
    fill = 0;
    previousLag = 0;
    periodsProcessed = 0;
    previousPeriodLength = halfLength;
    periodLength = 0;
    highPassPeak = lowPassPeak = previousHighPassPeak = previousLowPassPeak = 0.0f;
    expectedPeriod = std::floor (static_cast<float> (flushLength) / static_cast<float> (2 * blockLength));
    finishing = false;
    onsetCurrent = onsetPrevious = false;
    trackerStart = 0;
    trackerFill = 0;
    trackerReadPosition = 0;
    trackerResult = {};
    clearBuffer();
    lowPass->reset();
    highPass->reset();
    if (tracker != nullptr)
        tracker->reset();
    if (trackerBuffer != nullptr)
        tvrfZero (trackerBuffer, bufferLength);
    selectCorrelator();
    if (restartStore)
    {
        marks->clear();
        marks->appendMark (0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    return tvrfOk;
}

void CPSOLAAnalysis::setTrackerThreshold (float db) noexcept
{
    if (tracker != nullptr)
        tracker->setVoicingThreshold (db);
}

float CPSOLAAnalysis::getTrackerThreshold() const noexcept
{
    return tracker != nullptr ? tracker->getVoicingThreshold() : 0.0f;
}

void CPSOLAAnalysis::applyPeriod (float period, float rangeFromPeriod)
{
    const int twiceBlock = 2 * blockLength;
    analysisLength = std::max (std::min (2 * static_cast<int> (std::floor (period)), twiceBlock), 2 * minPeriod);
    halfLength = analysisLength / 2;
    quarterLength = halfLength / 2;
    searchRange = std::min (quarterLength, static_cast<int> (std::max (rangeFromPeriod, static_cast<float> (minPeriod / 4))));
    previousLag = halfLength - static_cast<int> (std::min (period, static_cast<float> (halfLength)));
}

void CPSOLAAnalysis::selectCorrelator()
{
    selected = correlators[numCorrelators - 1];
    for (int i = 0; i < numCorrelators; ++i)
        if (correlators[i]->getLength() >= 2 * analysisLength)
        {
            selected = correlators[i];
            break;
        }
}

void CPSOLAAnalysis::consume (int n)
{
    n = std::clamp (n, 0, fill);
    buffer += n;
    fill -= n;
    // Back to the start of the storage once a whole buffer length would not fit any more.
    if (buffer + bufferLength > storage + 2 * bufferLength)
    {
        const std::size_t kept = static_cast<std::size_t> (fill);
        std::memmove (storage, buffer, kept * sizeof (float));
        std::memset (storage + kept, 0, static_cast<std::size_t> (buffer - storage) * sizeof (float));
        buffer = storage;
    }
}

void CPSOLAAnalysis::clearBuffer()
{
    lastCorrelated = nullptr;
    tvrfZero (storage, 2 * bufferLength);
    buffer = storage;
    fill = 0;
}

float CPSOLAAnalysis::meanSquare (int n) const
{
    if (n < 1)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += buffer[i] * buffer[i];
    return sum / static_cast<float> (n);
}

int CPSOLAAnalysis::process (const float* const* arrays, int n)
{
    if (arrays != nullptr && n > 0)
    {
        n = std::min (n, getFreeRoom());
        if (useTracker)
            n = std::min (n, bufferLength - trackerFill);
        // Channel by channel over the block, each sample still summed from 0 in channel order
        // (0 + x turns -0 into +0, as the running sum did).
        float* const to = buffer + fill;
        for (int i = 0; i < n; ++i)
            to[i] = 0.0f + arrays[0][i];
        for (int c = 1; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                to[i] += arrays[c][i];
        if (useTracker)
        {
            if (trackerStart + trackerFill + n > bufferLength)
            {
                std::memmove (trackerBuffer, trackerBuffer + trackerStart, static_cast<std::size_t> (trackerFill) * sizeof (float));
                trackerStart = 0;
            }
            std::memcpy (trackerBuffer + trackerStart + trackerFill, buffer + fill, static_cast<std::size_t> (n) * sizeof (float));
        }
        fill += n;
        if (useTracker)
            trackerFill += n;
    }
    findMarks();
    return tvrfOk;
}

int CPSOLAAnalysis::findLag()
{
    // Only whether some sample reaches the floor matters, and sound reaches it at once.
    bool audible = false;
    for (int i = 0; i < analysisLength && ! audible; ++i)
        audible = std::fabs (buffer[i]) >= 1e-24f;
    lagFraction = 0.0f;
    if (! audible)
        return 0;
    const int count = std::min (analysisLength, selected->getLength() / 2);
    const int limit = halfLength - 1;
    int from = 0, last = -1;
    selected->peakWindow (limit, previousLag, searchRange, from, last);
    if (directIsCheaper (last - from + 1, count, selected->getLength()))
    {
        // Only the searched lags, each summed directly; the transform's kept stretch is
        // not refreshed by this, so it must not be taken again.
        selected->correlateWindow (buffer, buffer + halfLength, count, from, last);
        lastCorrelated = nullptr;
    }
    else
    {
        // When the last mark moved on by exactly the last half length, the stretch now at the
        // buffer start is the one the same correlator took as its second input last time.
        const bool xIsLastY = selected == lastCorrelated && count == lastCorrelatedCount && lastMark == lastCorrelatedStart;
        selected->correlate (buffer, buffer + halfLength, count, xIsLastY);
        lastCorrelated = selected;
        lastCorrelatedCount = count;
        // Only a stretch that lay wholly within the input can be taken again: past the fill the
        // buffer has yet to receive its samples.
        lastCorrelatedStart = halfLength + count <= fill ? lastMark + halfLength : -1;
    }
    const int k = selected->findPeak (limit, previousLag, searchRange);
    lagFraction = fractionOfLag (k);
    return k;
}

bool CPSOLAAnalysis::directIsCheaper (int lags, int count, int transformLength)
{
    // Direct: one dot product of up to count values per lag, about 0.11 ns a value and 2 ns a
    // call. Transform: two or three real transforms and the passes around them, about
    // 0.22 ns times N log2 N (bench_analysis_fft, AVX level).
    int order = 0;
    while ((1 << order) < transformLength)
        ++order;
    const std::int64_t direct = static_cast<std::int64_t> (lags) * (count + 20);
    const std::int64_t transform = std::int64_t { 2 } * transformLength * order;
    return direct < transform;
}

float CPSOLAAnalysis::fractionOfLag (int k) const
{
    // The squared difference between the stretch at H and the stretch at lag j, summed over one
    // set of samples for every lag tried, is nearly a parabola around the true lag; its vertex
    // through three neighbouring lags gives the fraction. The correlation peak itself is no
    // good for this: its overlap shrinks away from lag 0, which pulls the peak towards it.
    // Where the whole lag found is off by a few samples (the search range held it back), the
    // smallest difference is followed for a few lags first.
    constexpr int maxWalk = 4;
    constexpr int reach = maxWalk + 1;
    // Samples n with n + j inside the analysis length for every lag j within reach of k.
    const int first = std::max (0, reach - k);
    const int end = std::min (analysisLength, analysisLength - k - reach);
    if (end - first < 4)
        return 0.0f;
    const int count = end - first;
    const float* y = buffer + halfLength + first;
    float yy = 0.0f;
    tvrfDotProduct (y, y, &yy, count);
    auto difference = [this, first, count, y, yy] (int j)
    {
        const float* x = buffer + first + j;
        float xx = 0.0f, xy = 0.0f;
        tvrfDotProduct (x, x, &xx, count);
        tvrfDotProduct (x, y, &xy, count);
        return xx + yy - 2.0f * xy;
    };
    int centre = k;
    // The first three lags in two calls; each sum is the one a single dot product gives.
    float xx[3] = {}, xy[3] = {};
    const float* x = buffer + first + centre - 1;
    tvrfDotProductLags (x, x, xx, count, 3, 1, 1, 0);
    tvrfDotProductLags (x, y, xy, count, 3, 1, 0, 0);
    float before = xx[0] + yy - 2.0f * xy[0];
    float at = xx[1] + yy - 2.0f * xy[1];
    float after = xx[2] + yy - 2.0f * xy[2];
    for (int step = 0; step < maxWalk; ++step)
    {
        if (before < at && before <= after)
        {
            --centre;
            after = at;
            at = before;
            before = difference (centre - 1);
        }
        else if (after < at && after < before)
        {
            ++centre;
            before = at;
            at = after;
            after = difference (centre + 1);
        }
        else
            break;
    }
    const float bend = before - 2.0f * at + after;
    if (! (at <= before && at <= after && bend > 0.0f))
        return 0.0f;
    return static_cast<float> (centre - k) + 0.5f * (before - after) / bend;
}

float CPSOLAAnalysis::periodOfMark (int k, float voicing) const noexcept
{
    // Below about 32 samples a period spans too few lags for three of them to pin its fraction
    // down: the upper partials bend the difference curve away from a parabola, by up to a
    // tenth of a sample. The tracker works at its own fixed rate on a finely interpolated
    // spectral peak, so there its period is the better one, where it agrees with ours.
    constexpr float shortPeriod = 32.0f;
    const float period = measuredPeriod (k);
    if (! useTracker || ! (voicing > 0.0f) || ! (period < shortPeriod) || ! (trackerResult.frequency > 0.0f))
        return period;
    const float tracked = sampleRate / trackerResult.frequency;
    return std::fabs (tracked - period) < 1.0f ? tracked : period;
}

int CPSOLAAnalysis::moveTowardsPeak (int k, int distance, bool limitBelowOnly) const
{
    const int candidate = halfLength - k;
    if (candidate < 0 || candidate >= bufferLength)
        return k;
    const float candidateSquare = buffer[candidate] * buffer[candidate];
    int bestOffset = 0;
    float bestSquare = -1.0f;
    for (int o = -distance / 2; o < distance / 2; ++o)
    {
        const int index = candidate + o;
        if (index < 1)
            continue;
        if (index >= bufferLength)
            break;
        const float square = buffer[index] * buffer[index];
        if (square > bestSquare)
            bestSquare = square, bestOffset = o;
    }
    if (! (bestSquare > 1.25f * candidateSquare))
        bestOffset = 0;

    int moved;
    if (bestOffset < -4)
        moved = k + 2;
    else if (bestOffset > 4)
        moved = k - 2;
    else
        moved = k - bestOffset;
    const bool within = limitBelowOnly ? moved < halfLength : (moved < halfLength && moved > -halfLength);
    return within ? moved : k;
}

float CPSOLAAnalysis::onsetStrength (int n)
{
    constexpr float eps = 1e-31f;
    const float e1 = highPass->processPeak (buffer, n);
    const float e2 = lowPass->processPeak (buffer, n);
    previousHighPassPeak = highPassPeak;
    previousLowPassPeak = lowPassPeak;
    highPassPeak = e1;
    lowPassPeak = e2;

    auto rise = [] (float e, float before)
    {
        return std::tanh (((e + eps) / (before + eps) * (e - before) + eps) / (before + e + eps));
    };
    float strength = 0.0f;
    // No onset right after another one.
    if (! onsetCurrent && ! onsetPrevious)
    {
        if (e1 > previousHighPassPeak && e1 > 0.01f)
            strength = std::fmax (strength, rise (e1, previousHighPassPeak));
        if (e2 > previousLowPassPeak && e2 > 0.1f)
            strength = std::fmax (strength, rise (e2, previousLowPassPeak));
    }
    return strength;
}

void CPSOLAAnalysis::findMarks()
{
    const int twiceBlock = 2 * blockLength;
    while (fill >= twiceBlock)
    {
        float voicing = 12.0f;
        if (useTracker)
        {
            // Keep the tracker's analysis up with the mark being placed.
            while (lastMark + std::max (blockLength, analysisLength) >= trackerReadPosition)
            {
                const int need = std::max (1, tracker->need());
                if (! (need + blockLength < trackerFill))
                {
                    if (finishing)
                        break;
                    return;
                }
                tracker->process (trackerBuffer + trackerStart, need, &trackerResult);
                trackerStart += need;
                trackerFill -= need;
                trackerReadPosition += need;

                const float f0 = trackerResult.frequency;
                expectedPeriod = f0 > 0.0f ? std::min (sampleRate / f0, static_cast<float> (twiceBlock)) : -1.0f;
                if (std::floor (expectedPeriod + 0.5f) > 0.0f)
                    applyPeriod (expectedPeriod, trackerResult.voicing > 0.0f ? expectedPeriod / 16.0f : expectedPeriod / 8.0f);
            }
            if (expectedPeriod > 0.0f && expectedPeriod < 2.0f * static_cast<float> (minPeriod))
                applyPeriod (expectedPeriod, expectedPeriod / 16.0f);
            voicing = trackerResult.voicing;
        }

        if (fill < analysisLength)
            return;

        const std::int64_t candidate = lastMark + halfLength;
        if (useTracker)
            selectCorrelator();

        const int k = findLag();
        previousLag = k;

        int moved = k;
        if (useTracker && voicing > 0.0f && halfLength - k > 4 * minPeriod)
            moved = moveTowardsPeak (k, halfLength - k, false);

        std::int64_t newMark = candidate - moved;
        periodLength = static_cast<int> (newMark - lastMark);
        if (newMark < static_cast<std::int64_t> (marks->getLastPosition()) + minPeriod / 4)
        {
            if (useTracker)
            {
                // Too close to the stored mark: skip this period without a mark.
                consume (periodLength);
                lastMark = newMark;
                continue;
            }
            periodLength = std::max (1, previousPeriodLength);
            newMark = lastMark + periodLength;
            if (blockLength >= 1024)
            {
                analysisLength = blockLength;
                quarterLength = blockLength / 4;
                halfLength = blockLength / 2;
                searchRange = blockLength / 2;
                previousLag = blockLength / 2 - previousPeriodLength;
            }
        }

        if (fill < periodLength)
            return;

        const float strength = onsetStrength (periodLength);
        if (! useTracker && lowPassPeak < 0.02f)
            voicing = 0.0f;
        const float level = meanSquare (periodLength);

        consume (periodLength);
        marks->appendMark (static_cast<std::int32_t> (newMark), voicing, level, strength,
                           useTracker ? trackerResult.peakSpread : 0.0f, periodOfMark (k, voicing));
        lastMark = newMark;
        previousPeriodLength = periodLength;
        ++periodsProcessed;
        onsetPrevious = onsetCurrent;
        onsetCurrent = strength > 0.7f;
    }
}

int CPSOLAAnalysis::skipHop()
{
    consume (hop);
    lastMark += hop;
    marks->appendMark (static_cast<std::int32_t> (lastMark), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    return tvrfOk;
}

int CPSOLAAnalysis::finish()
{
    finishing = true;
    const std::int64_t end = lastMark + fill;
    findMarks();
    // Each round pads with zeros and places at least one mark, so the bound is never reached
    // on a sound stream; it only guards against a stuck one.
    for (std::int64_t rounds = 0; rounds < 1000000 && marks->getLastPosition() < end && fill < flushLength; ++rounds)
    {
        fill = flushLength;  // the room beyond the fill is already zero
        findMarks();
    }
    while (marks->getNumMarks() > 0 && marks->getLastPosition() >= end)
        marks->removeLast();
    marks->appendMark (static_cast<std::int32_t> (end), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    clearBuffer();
    return tvrfOk;
}
