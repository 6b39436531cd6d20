/*
 * Plays a source through a chain of optional stages: read-ahead buffering first, then resampling
 * when the source rate differs from the output rate. setSource builds and prepares the new chain
 * outside the lock and swaps it in under the lock; getNextAudioBlock holds the same lock for a
 * whole block, so a swap never lands mid-block. Read positions are given in output-rate samples
 * and converted to source-rate samples at the positionable stage. Each block slews a scrub,
 * crossfades the loop end into the loop start, fades out after a stop and detects the end of the
 * source.
 */
#include "engine/CtvrJLoopableTransportSource.h"

#include <cmath>

CtvrJLoopableTransportSource::CtvrJLoopableTransportSource() = default;

CtvrJLoopableTransportSource::~CtvrJLoopableTransportSource()
{
    // Clearing the source releases and deletes the chain, including any buffering stage that uses
    // the read-ahead thread, before that thread is stopped.
    setSource (nullptr, 0, 0.0);
    releaseResources();
    readAheadThread.stopThread (1000);
}

void CtvrJLoopableTransportSource::setSource (juce::PositionableAudioSource* newSource, int newReadAheadSize,
                                              double newSourceSampleRate)
{
    // The same source is torn down first: otherwise the new chain would be prepared first, and
    // releasing the old chain afterwards would release the same source beneath it.
    if (newSource == source)
    {
        if (newSource == nullptr)
            return;

        // The same source again: rebuild the chain from scratch.
        setSource (nullptr, 0, 0.0);
    }

    readAheadSize = newReadAheadSize;
    sourceSampleRate = newSourceSampleRate;

    std::unique_ptr<juce::ResamplingAudioSource> newResampler;
    std::unique_ptr<juce::BufferingAudioSource> newReadAhead;
    juce::PositionableAudioSource* newPositionable = nullptr;
    juce::AudioSource* newMaster = nullptr;

    if (newSource != nullptr)
    {
        newPositionable = newSource;

        if (newReadAheadSize >= 1)
        {
            // The buffering stage does not own the source and reads ahead on this transport's own
            // thread.
            newReadAhead = std::make_unique<juce::BufferingAudioSource> (newSource, readAheadThread, false,
                                                                         newReadAheadSize, 2);
            newPositionable = newReadAhead.get();
            readAheadThread.startThread();
        }

        // Set on the outermost positionable stage, so a buffering stage also starts reading from
        // the beginning.
        newPositionable->setNextReadPosition (0);

        // A resampler is added only when the source rate is known and differs: a 48000 Hz source
        // at 44100 Hz output gets a ratio of about 1.088.
        if (newSourceSampleRate != 0.0 && newSourceSampleRate != sampleRate)
        {
            newResampler = std::make_unique<juce::ResamplingAudioSource> (newPositionable, false, 2);
            newMaster = newResampler.get();
        }
        else
        {
            newMaster = newPositionable;
        }

        // When this transport is not yet prepared, the chain is prepared later by prepareToPlay,
        // which also sets the ratio.
        if (prepared)
        {
            if (newResampler != nullptr && newSourceSampleRate > 0.0 && sampleRate > 0.0)
                newResampler->setResamplingRatio (newSourceSampleRate / sampleRate);

            newMaster->prepareToPlay (blockSize, sampleRate);
        }
    }

    juce::AudioSource* oldMaster;
    std::unique_ptr<juce::ResamplingAudioSource> oldResampler;
    std::unique_ptr<juce::BufferingAudioSource> oldReadAhead;

    {
        // The old stages are moved out under the lock and deleted only when this function returns,
        // so neither their release nor their deletion happens under the lock.
        const juce::ScopedLock sl (lock);
        oldMaster = master.load();
        oldResampler = std::move (resampler);
        oldReadAhead = std::move (readAhead);

        source = newSource;
        resampler = std::move (newResampler);
        readAhead = std::move (newReadAhead);
        master = newMaster;
        positionable = newPositionable;
        playing = false;
    }

    if (oldMaster != nullptr)
        oldMaster->releaseResources();
}

bool CtvrJLoopableTransportSource::switchToPreparedSource (juce::PositionableAudioSource* newSource)
{
    if (newSource == nullptr)
        return false;

    {
        const juce::ScopedLock sl (lock);

        // A source switched in this way becomes the master itself, so no stage could be kept in
        // front of it.
        if (resampler != nullptr || readAhead != nullptr)
            return false;
    }

    // Outside the transport lock, as setSource does: the source takes its own lock.
    newSource->setNextReadPosition (0);

    const juce::ScopedLock sl (lock);
    source = newSource;
    positionable = newSource;
    master = newSource;
    playing = false;
    return true;
}

void CtvrJLoopableTransportSource::start (bool sendChange)
{
    // Without a master there is nothing to play, so no change message is sent.
    if (playing || master == nullptr)
        return;

    {
        const juce::ScopedLock sl (lock);
        playing = true;
        // Clears the marks left by the last fade-out or end, so the next block renders again.
        stopped = false;
        endReached = false;
    }

    if (sendChange)
        sendChangeMessage();
}

void CtvrJLoopableTransportSource::stop (bool sendChange)
{
    if (! playing)
        return;

    {
        const juce::ScopedLock sl (lock);
        // Only the flag changes here: the next block fades out and then marks the transport
        // stopped.
        playing = false;
    }

    if (sendChange)
        sendChangeMessage();
}

void CtvrJLoopableTransportSource::setPosition (double seconds, bool sendChange)
{
    seconds = juce::jmax (0.0, seconds);

    // While scrubbing, the seek only moves the target; each block then slews the position towards
    // it.
    if (scrubbing.load() != 0)
        scrubTarget = seconds;
    else
        currentPosition = seconds;

    // Seconds to output samples: 1.5 s at 48000 Hz gives 72000. While scrubbing, this is the
    // current position, not the target.
    if (sampleRate > 0.0)
        setNextReadPosition ((juce::int64) std::llround (sampleRate * currentPosition.load()));

    if (sendChange)
        sendChangeMessage();
}

double CtvrJLoopableTransportSource::getCurrentPosition() const
{
    return sampleRate > 0.0 ? (double) getNextReadPosition() / sampleRate : 0.0;
}

bool CtvrJLoopableTransportSource::isPastEnd() const
{
    const juce::ScopedLock sl (lock);
    return positionable.load() != nullptr && stagePastEnd();
}

bool CtvrJLoopableTransportSource::stagePastEnd() const
{
    auto* stage = positionable.load();
    // One sample past the length is tolerated before the source counts as run out.
    return stage->getNextReadPosition() > stage->getTotalLength() + 1 && ! stage->isLooping();
}

void CtvrJLoopableTransportSource::setLoopEnd (double seconds)
{
    const juce::ScopedLock sl (lock);
    loopEnd = seconds;
}

double CtvrJLoopableTransportSource::getLoopEnd() const
{
    const juce::ScopedLock sl (lock);
    return loopEnd;
}

void CtvrJLoopableTransportSource::setNextReadPosition (juce::int64 newPosition)
{
    auto* stage = positionable.load();
    if (stage == nullptr)
        return;

    // Output samples to source samples: 44100 at 44100 Hz output is 48000 for a 48000 Hz source.
    // An unknown rate leaves the position as given.
    if (sampleRate > 0.0 && sourceSampleRate > 0.0)
        newPosition = (juce::int64) std::llround ((double) newPosition * sourceSampleRate / sampleRate);

    stage->setNextReadPosition (newPosition);
}

juce::int64 CtvrJLoopableTransportSource::getNextReadPosition() const
{
    auto* stage = positionable.load();
    if (stage == nullptr)
        return 0;

    const double ratio = (sampleRate > 0.0 && sourceSampleRate > 0.0) ? sampleRate / sourceSampleRate : 1.0;
    return (juce::int64) std::llround ((double) stage->getNextReadPosition() * ratio);
}

juce::int64 CtvrJLoopableTransportSource::getTotalLength() const
{
    const juce::ScopedLock sl (lock);

    auto* stage = positionable.load();
    if (stage == nullptr)
        return 0;

    const double ratio = (sampleRate > 0.0 && sourceSampleRate > 0.0) ? sampleRate / sourceSampleRate : 1.0;
    return (juce::int64) std::llround ((double) stage->getTotalLength() * ratio);
}

void CtvrJLoopableTransportSource::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    prepareToPlay (samplesPerBlockExpected, newSampleRate, 2);
}

void CtvrJLoopableTransportSource::prepareToPlay (int samplesPerBlockExpected, double newSampleRate, int numOutputChannels)
{
    const juce::ScopedLock sl (lock);
    // At least one channel, so the crossing buffer never has zero channels.
    outputChannels = juce::jmax (1, numOutputChannels);
    workBuffer.setSize (outputChannels, samplesPerBlockExpected);
    sampleRate = newSampleRate;
    blockSize = samplesPerBlockExpected;

    if (auto* stage = master.load())
        stage->prepareToPlay (samplesPerBlockExpected, newSampleRate);

    // Also covers a source set before preparing, whose resampler had no ratio yet.
    if (resampler != nullptr && sourceSampleRate != 0.0)
        resampler->setResamplingRatio (sourceSampleRate / sampleRate);

    prepared = true;
}

void CtvrJLoopableTransportSource::releaseResources()
{
    const juce::ScopedLock sl (lock);

    if (auto* stage = master.load())
        stage->releaseResources();

    // Keeps the channel count and frees only the samples.
    workBuffer.setSize (outputChannels, 0);
    prepared = false;
}

void CtvrJLoopableTransportSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const juce::ScopedLock sl (lock);

    auto& buffer = *info.buffer;
    const int start = info.startSample;
    const int n = info.numSamples;
    const int channels = buffer.getNumChannels();

    juce::int64 p = getNextReadPosition();
    // Cleared on every block, so it reports an end reached in this block only.
    endReached = false;

    if (scrubbing.load() != 0)
    {
        const double target = scrubTarget.load();
        double position = currentPosition.load();
        const double step = sampleRate > 0.0 ? n / sampleRate : 0.0;

        // Within 0.5 s the position moves at most one block's length towards the target: 512
        // samples at 48000 Hz is about 0.0107 s, so a target of 1.2 from 1.0 gives 1.0107. A
        // larger gap jumps straight to the target.
        if (std::abs (target - position) < 0.5)
            position = target > position ? juce::jmin (target, position + step) : juce::jmax (target, position - step);
        else
            position = target;

        currentPosition = position;
        p = (juce::int64) std::llround (sampleRate * position);
        setNextReadPosition (p);
    }

    auto* const pulled = master.load();

    // Once a fade-out has finished, later blocks return without writing the buffer until start
    // clears the mark.
    if (pulled == nullptr || stopped)
    {
        stopped = true;
        return;
    }

    const double loopStartSample = loopStart.load() * sampleRate;
    const double loopEndSample = loopEnd * sampleRate;

    // Taken only when the loop is enabled, its region is non-empty and its end falls before the
    // end of this block.
    if (loopEnabled && loopStart.load() < loopEnd && loopEndSample <= (double) (p + n))
    {
        // Already past the loop end, for example after a seek: the whole block plays from the loop
        // start.
        if ((double) p > loopEndSample)
        {
            setNextReadPosition ((juce::int64) loopStartSample);
            pulled->getNextAudioBlock (info);
        }
        else
        {
            // Example: p 1000, loop end 1200, n 512 gives k 200 samples before the end and m 312
            // after it.
            const int k = juce::jlimit (0, n, (int) (loopEndSample - (double) p));
            const int m = n - k;

            // Keeps the allocated memory, so no allocation happens on the audio thread once the
            // buffer is large enough.
            workBuffer.setSize (juce::jmax (1, channels), n, false, false, true);
            pulled->getNextAudioBlock (juce::AudioSourceChannelInfo (&workBuffer, 0, n));

            for (int ch = 0; ch < channels; ++ch)
            {
                buffer.copyFrom (ch, start, workBuffer, ch, 0, n);
                // The m samples past the loop end fade from full to silence...
                buffer.applyGainRamp (ch, start + k, m, 1.0f, 0.0f);
            }

            // Crossfade the samples past the loop end into the loop start.
            setNextReadPosition ((juce::int64) loopStartSample);
            // ...while m samples from the loop start fade in over them; playing continues at loop
            // start plus m.
            pulled->getNextAudioBlock (juce::AudioSourceChannelInfo (&workBuffer, 0, m));

            for (int ch = 0; ch < channels; ++ch)
                buffer.addFromWithRamp (ch, start + k, workBuffer.getReadPointer (ch), m, 0.0f, 1.0f);
        }
    }
    else
    {
        pulled->getNextAudioBlock (info);
    }

    // The block is still pulled from the source, so the position advances by n during the fade.
    if (! playing)
    {
        // A stop was requested since the last block: fade this one out.
        const int fade = juce::jmin (n, 256);

        for (int ch = 0; ch < channels; ++ch)
        {
            buffer.applyGainRamp (ch, start, fade, 1.0f, 0.0f);
            buffer.clear (ch, start + fade, n - fade);
        }
    }

    // Checked after rendering: the block that ran out still plays, then playing stops and
    // listeners are told.
    if (stagePastEnd())
    {
        playing = false;
        endReached = true;
        sendChangeMessage();
    }

    stopped = ! playing;

    // The play run ends with the block that faded out: the voices are placed again where they
    // stand, as a restore of a project saved now places them (a note there starts afresh).
    if (stopped)
        if (auto* stage = positionable.load())
            stage->setNextReadPosition (stage->getNextReadPosition());
}
