/*
 * Plays the notes by pitch-synchronous overlap-add. For each pitch mark of the note under the play
 * position, a grain spanning two periods around the mark is read from a buffering reader, the
 * ring, then windowed with a cubed-sine table, resampled by the formant factor and added into an
 * accumulator. getNextAudioBlock copies the accumulator out and shifts it by each block.
 * prepareToPlay must run first, as it sizes the buffers from the ring's largest whole read.
 * Repositioning tells jumps from scrubbing through runFactor and blocksSinceReposition, MIDI notes
 * follow note changes, and setProvider swaps in a new ring under the lock.
 */
#include "engine/CtvrJPositionablePSOLASource.h"

#include "dsp/analysis/CtvrJAudioFileWrapper.h"
#include "engine/CtvrJSampleCount.h"
#include "engine/SharedBufferingAudioReader.h"

#include <cmath>
#include <cstring>

// ---- window and ring -----------------------------------------------------------------------

void CtvrJPositionablePSOLASource::buildFadeTable()
{
    fadeTable.resize ((size_t) fadeTableSize);
    const float halfPi = 1.5707964f;

    for (int j = 0; j < fadeTableSize; ++j)
    {
        // Entry j is sin(j·π/2/(size−1)) cubed, rising from 0 to 1; the middle entry is sin(π/4)³
        // ≈ 0.354.
        const float x = std::sin ((float) j * halfPi / (float) (fadeTableSize - 1));
        fadeTable[(size_t) j] = x * x * x;
    }
}

std::unique_ptr<SharedBufferingAudioReader> CtvrJPositionablePSOLASource::makeRing (juce::AudioFormatReader* source) const
{
    // The ring's size scales 8192 samples at 44.1 kHz to the current rate, e.g. 96 kHz requests
    // 17832.
    const int requested = (int) (sampleRate * 8192.0f / 44100.0f);
    return std::make_unique<SharedBufferingAudioReader> (source, false, requested, 2);
}

// ---- rendering -----------------------------------------------------------------------------

void CtvrJPositionablePSOLASource::prepareToPlay (int blockSize, double rate)
{
    if (ring != nullptr)
        ring->prepareToPlay (blockSize, rate);

    const juce::ScopedLock sl (lock);
    preparedBlockSize = juce::jmax (1, blockSize);
    preparedRate = rate;

    if (ring == nullptr)
        return;

    // Each grain is read whole from the ring: both its halves together stay below what it serves.
    maxHop = juce::jmax (1, ring->getMaxWholeRequest() / 2);
    // The grain buffer holds both halves of a grain, up to two hops, plus room for the sample
    // interpolation reads past the end.
    grainBuffer.setSize (2, juce::jmax (minBufferSamples, 2 * preparedBlockSize, 2 * maxHop + 2));
    // The accumulator holds a block plus the overhang of the grain being written.
    accumulator.setSize (2, juce::jmax (minBufferSamples, 8 * preparedBlockSize, preparedBlockSize + 2 * maxHop + 2));
    accumulator.clear();
    grainBuffer.clear();
    runFactor = 1.0f;
    // runFactor 1 with an empty queue starts from normal-speed playback.
    outputFill = hop = nextHop = 0;
    // Nothing was rendered since: the next reposition starts playback, it does not scrub.
    previousPlayPosition = playPosition;

    for (auto* note : notes)
        note->setNoteSampleRate (sampleRate);
}

void CtvrJPositionablePSOLASource::releaseResources() {}

juce::int64 CtvrJPositionablePSOLASource::getNextReadPosition() const { return playPosition; }

void CtvrJPositionablePSOLASource::sendNoteOff (int number, double seconds)
{
    // Sends a note-off on channel 1 with the number clamped to 0–127.
    sendMidiMessage (juce::MidiMessage::noteOff (1, juce::jlimit (0, 127, number), (juce::uint8) 0), seconds, this);
}

namespace
{
int midiNumber (float pitch)
{
    // Rounds the pitch to the nearest MIDI number in 0–127; a non-finite pitch gives 0.
    return std::isfinite (pitch) ? (int) juce::jlimit (0.0f, 127.0f, std::nearbyint (pitch)) : 0;
}
} // namespace

int CtvrJPositionablePSOLASource::findNoteFrom (int startIndex, double position)
{
    // Returns the first note from startIndex that accepts the position through updatePlayPosition,
    // or -1.
    for (int i = juce::jmax (startIndex, 0); i < notes.size(); ++i)
        if (notes.getUnchecked (i)->updatePlayPosition (position))
            return i;
    return -1;
}

void CtvrJPositionablePSOLASource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const juce::ScopedLock sl (lock);
    const int total = info.numSamples;

    if (total > 0 && notes.size() > 0 && currentNote < notes.size() && accumulator.getNumSamples() > 0)
    {
        // A block longer than the one prepared for goes in pieces the accumulator holds.
        for (int done = 0; done < total;)
        {
            // Each piece is at most the prepared block size.
            const int n = juce::jmin (total - done, preparedBlockSize);
            const float s = stretchFactor;
            // Hours away from the voice this is far outside it, not a wrapped 32-bit number.
            const int c = (int) juce::jlimit (-2147483647.0, 2147483647.0, (double) playPosition - ((double) playbackOffset + headCut) * s);
            const int used = getUsedLength();
            const int channels = juce::jmin (2, info.buffer->getNumChannels());
            const int start = info.startSample + done;

            // The piece is rendered only when it overlaps the voice's span from 0 to used.
            if ((juce::int64) c + n >= 0 && c < used)
            {
                // When rendering runs out of notes, outputFill is set to n, so the shift below
                // brings it back to 0.
                if (renderNotes (n) != 0)
                    outputFill = n;

                for (int ch = 0; ch < channels; ++ch)
                    info.buffer->copyFrom (ch, start, accumulator, ch, 0, n);

                shiftAccumulator (n);

                for (int ch = 0; ch < channels; ++ch)
                {
                    if (c < 0 && headCut > 0)
                        info.buffer->applyGainRamp (ch, start, n + c, 0.0f, 1.0f);

                    if ((juce::int64) c + n > used && tailCut > 0)
                    {
                        // The samples up to the voice's end ramp down and the rest are cleared,
                        // e.g. used 1000, c 900 and n 256 ramp over 100 and clear 156.
                        const int fading = used - c;
                        info.buffer->applyGainRamp (ch, start, fading, 1.0f, 0.0f);
                        info.buffer->clear (ch, start + fading, n - fading);
                    }
                }
            }
            else
            {
                // Leaving the voice ends its note whatever SendMIDI says.
                if (currentNote >= 0 && currentNote < notes.size())
                {
                    sendNoteOff (midiNumber (notes.getUnchecked (currentNote)->getTargetMidiPitch()),
                                 (double) playPosition / sampleRate);
                    currentNote = -1;
                }

                for (int ch = 0; ch < info.buffer->getNumChannels(); ++ch)
                    info.buffer->clear (ch, start, n);
            }

            previousPlayPosition = playPosition;
            playPosition += n;
            done += n;
        }
    }

    // More than two blocks since the last reposition ends scrubbing, and grains advance at normal
    // speed again.
    if (++blocksSinceReposition > 2)
        runFactor = 1.0f;
}

int CtvrJPositionablePSOLASource::renderNotes (int n)
{
    // A negative internal position renders silence.
    if (noteInternalPosition < 0.0)
    {
        accumulator.clear();
        return 0;
    }

    // Returns 0 at once when more than a piece is already queued.
    if (outputFill > n)
        return 0;

    auto* const marks = getPitchMarks();
    const int numMarks = marks != nullptr ? marks->getNumMarks() : 0;
    const float s = stretchFactor;
    const float bend = pitchBendFactor;
    // t is the timeline position of the next grain, ahead of the play position by the queued
    // samples times runFactor; at runFactor 0 it stays on the same spot.
    int t = samplesFrom ((float) ((double) playPosition - timelineOrigin() + (double) (outputFill + hop) * runFactor));

    for (;;)
    {
        const int previousNote = currentNote;
        currentNote = findNoteFrom (currentNote, t);
        if (currentNote < 0 || currentNote >= notes.size())
            break;

        auto* note = notes.getUnchecked (currentNote);
        currentMark = note->updatePlayIndex();
        if (currentMark < 0 || currentMark >= numMarks)
            break;

        noteInternalPosition = note->getInternalPlayPos();
        notePitchFactor = note->getPitchFactor();
        noteStretchFactor = note->getInvStretchFactor();
        noteFormantFactor = note->getFormantFactor();
        noteEnabled = note->isEnabled();

        // MIDI follows only note changes at normal run speed; the sounding note is ended before
        // the new one starts.
        if (currentNote != previousNote && sendMidi != 0 && runFactor == 1.0f)
        {
            if (soundingMidiNote >= 0)
            {
                sendNoteOff (soundingMidiNote, (double) (playPosition + outputFill) / sampleRate);
                soundingMidiNote = -1;
            }

            soundingMidiNote = midiNumber (note->getTargetMidiPitch());
            const float velocity = juce::jlimit (0.0f, 1.0f, note->fCurVolume * note->fOrigVelocity);
            sendMidiMessage (juce::MidiMessage::noteOn (1, soundingMidiNote, velocity),
                             (double) (playPosition + 1 + outputFill) / sampleRate, this);
        }

        const float formant = globalFormantShift * noteFormantFactor;
        // A formant factor above 1 limits the half-windows to 1/formant of a period.
        formantLimit = formant > 1.0f ? 1.0f / formant : 1.0f;
        noteGain = note->getGain();

        const int distance = marks->getDistanceToNext (currentMark);
        if (distance < 0)
            return -1;

        const int markPosition = marks->getPosition (currentMark);

        // The synthesis period: at least a sample (0 would never advance), at most half of what
        // the ring serves in one read.
        const double period = std::floor ((double) distance * bend * notePitchFactor + 0.5);
        // For example, marks 200 samples apart with bend 1 and pitch factor 0.5 give a period of
        // 100.
        const int wanted = std::isfinite (period) ? (int) juce::jlimit (-1.0e9, 1.0e9, period) : maxHop + 1;
        nextHop = juce::jlimit (1, maxHop, wanted);
        if (nextHop != wanted)
            ++clampedHops;

        const int length = hop + nextHop;
        // One sample past the grain is cleared as well, because interpolation reads index + 1.
        grainBuffer.clear (0, length + 1);
        // The grain starts hop samples before the mark, so the mark sits between its two halves.
        ring->read (grainBuffer, 0, length, (juce::int64) markPosition - hop);

        overlapAdd();

        // The output advances by the previous hop, and the new period becomes the next left half.
        outputFill += hop;
        hop = nextHop;
        t = samplesFrom ((float) ((double) t + (double) nextHop * runFactor));

        // The note's internal position moves by the analysis period scaled by bend, pitch and
        // stretch, and by runFactor, so it stays put while scrubbing.
        note->advanceInternalPlayPos ((double) distance * bend * runFactor * (1.0 / s) * notePitchFactor * noteStretchFactor);

        if (outputFill > n)
            return 0;
    }

    // Running out of notes ends the sounding MIDI note, or sends all-notes-off when none is
    // sounding.
    if (sendMidi != 0)
    {
        const double when = (double) (playPosition + outputFill) / sampleRate;
        if (soundingMidiNote >= 0)
        {
            sendNoteOff (soundingMidiNote, when);
            soundingMidiNote = -1;
        }
        else
        {
            sendMidiMessage (juce::MidiMessage::allNotesOff (1), when, this);
        }
    }

    return -1;
}

void CtvrJPositionablePSOLASource::getHalfWindows (int h, int next, float pitchFactor, float bend, float formant,
                                                   int& left, int& right)
{
    // Each half is min(limit × period, 1.5 × period / e + 0.5); e.g. period 100 at factors 1 gives
    // 100, and formant 2 gives min(50, 75.5) = 50. An e of 0 or below uses the period.
    const float e = pitchFactor * bend * formant;
    const float limit = formant > 1.0f ? 1.0f / formant : 1.0f;
    auto half = [&] (int period)
    {
        const float byPitch = e > 0.0f ? 1.5f * (float) period / e + 0.5f : (float) period;
        return (int) juce::jmin (limit * (float) period, byPitch);
    };
    left = half (h);
    right = half (next);
}

void CtvrJPositionablePSOLASource::overlapAdd()
{
    const float formant = globalFormantShift * noteFormantFactor;
    int left = 0, right = 0;
    getHalfWindows (hop, nextHop, notePitchFactor, pitchBendFactor, formant, left, right);

    // The steps scale a window position onto a table index, clamped to the last entry.
    const float stepLeft = left > 1 ? 32767.0f / (float) (left - 1) : 32768.0f;
    const float stepRight = right > 1 ? 32767.0f / (float) (right - 1) : 32768.0f;
    auto index = [] (int j, float step) { return juce::jmin (fadeTableSize - 1, (int) ((double) ((float) j * step) + 0.5)); };
    const float* table = fadeTable.data();
    const double f = formant;
    const int centre = hop + outputFill;

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* grain = grainBuffer.getReadPointer (ch);
        float* out = accumulator.getWritePointer (ch);
        auto sample = [grain] (double u)
        {
            const int i = (int) u;
            const float frac = (float) (u - i);
            return grain[i] * (1.0f - frac) + grain[i + 1] * frac;
        };

        // The left half reads back from the mark at the formant factor's rate and is added under
        // the rising fade.
        double u = (double) hop - (double) left * f;
        for (int j = 0; j < left; ++j, u += f)
            out[centre - left + j] += sample (u) * table[index (j, stepLeft)] * noteGain;

        u = hop;
        // The right half is assigned, not added, under the falling fade.
        for (int k = 0; k < right; ++k, u += f)
            out[centre + k] = (1.0f - table[index (k, stepRight)]) * noteGain * sample (u);

        if (! noteEnabled)
            juce::FloatVectorOperations::clear (out + centre - left, left + right);
    }
}

void CtvrJPositionablePSOLASource::shiftAccumulator (int n)
{
    // Below 0 the next grain would be written before the accumulator's start.
    outputFill = juce::jmax (0, outputFill - n);
    // The kept span is the queued output plus the pending hop, e.g. outputFill 300 shifted by 256
    // leaves 44, and with hop 100 that keeps 144 samples.
    const int keep = outputFill + hop;

    for (int ch = 0; ch < accumulator.getNumChannels(); ++ch)
    {
        float* data = accumulator.getWritePointer (ch);
        std::memmove (data, data + n, sizeof (float) * (size_t) keep);
        juce::FloatVectorOperations::clear (data + keep, n);
    }
}

void CtvrJPositionablePSOLASource::setNextReadPosition (juce::int64 p)
{
    const juce::ScopedLock sl (lock);

    // A play position unequal to the previous one means audio was rendered since the last
    // reposition. Within two blocks this counts as scrubbing and freezes the grain with runFactor
    // 0, while a later one resets the queue.
    if (playPosition != previousPlayPosition)
    {
        runFactor = 0.0f;
        if (blocksSinceReposition > 2)
        {
            // A real jump; scrubbing repositions every block and keeps the frozen grain.
            runFactor = 1.0f;
            outputFill = hop = nextHop = 0;
        }
        currentNote = -2;
    }

    // The buffers are cleared only for a real move with no grain pending.
    if (p != playPosition && hop == 0 && nextHop == 0)
    {
        accumulator.clear();
        grainBuffer.clear();
    }

    if (getPitchMarks() != nullptr)
    {
        for (auto* note : notes)
            note->resetActive();

        const double x = (double) p - timelineOrigin();
        // The note under the new position is searched from the first note, ahead by any queued
        // output.
        currentNote = notes.isEmpty() ? -1 : findNoteFrom (0, (int) (x + (double) (hop + outputFill) * runFactor));

        if (currentNote >= 0 && x + outputFill + hop > headCut)
            notes.getUnchecked (currentNote)->updatePlayIndex();
    }

    // Both positions are made equal, so the next call can tell whether audio was rendered in
    // between.
    playPosition = previousPlayPosition = p;
    blocksSinceReposition = 0;
}

void CtvrJPositionablePSOLASource::setPlaybackOffset (double seconds)
{
    CtvrJMovableStretchableAudioFormatReaderSource::setPlaybackOffset (seconds);
    // The notes sit elsewhere on the timeline now: find them again.
    setNextReadPosition (playPosition);
}

void CtvrJPositionablePSOLASource::setStretchFactor (float factor)
{
    const juce::ScopedLock sl (lock);

    // The playing note is released and looked up again under the new stretch.
    if (getPitchMarks() != nullptr)
    {
        if (currentNote >= 0 && currentNote < notes.size())
            notes.getUnchecked (currentNote)->resetActive();
        currentNote = -1;
    }

    CtvrJMovableStretchableAudioFormatReaderSource::setStretchFactor (factor);
}

void CtvrJPositionablePSOLASource::setProvider (CtvrJAudioFormatReaderProviderBase* newProvider)
{
    auto* newReader = newProvider != nullptr ? newProvider->getReader() : nullptr;

    // The new ring is built and filled before the audio thread can see it: a grain must never
    // read from a ring that was not prepared.
    std::unique_ptr<SharedBufferingAudioReader> newRing;
    if (newReader != nullptr)
    {
        newRing = makeRing (newReader);
        if (preparedRate > 0.0)
            newRing->prepareToPlay (preparedBlockSize, preparedRate);
    }

    {
        const juce::ScopedLock sl (lock);
        CtvrJMovableStretchableAudioFormatReaderSource::setProvider (newProvider);
        // The old ring is swapped out under the lock and destroyed after the lock is released.
        std::swap (ring, newRing);

        // The analysis' file keeps reading through the reader the old provider owned.
        if (audioFile != nullptr)
            audioFile->setReader (reader);
    }

    newRing.reset();
}
