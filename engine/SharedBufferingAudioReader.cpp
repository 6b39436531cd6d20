/*
 * Buffers an audio reader's samples in a ring indexed by file position modulo its length. A shared
 * background thread calls fill, which reads ahead of readPosition outside the main lock and
 * publishes the window validStart to validEnd; read copies from that window and, when the request
 * is not held, clears the ring and refills it at once with fillLocked. generation counts clears,
 * so a background fill that raced a refill drops its samples. Until prepareToPlay sizes the ring,
 * read returns nothing.
 */
#include "engine/SharedBufferingAudioReader.h"

#include "engine/CtvrJSharedBufferingAudioReaderThread.h"

// The ring is at least minRingSize, and the scratch buffer holds one background fill of up to
// maxFillSamples.
SharedBufferingAudioReader::SharedBufferingAudioReader (juce::AudioFormatReader* fileReader, bool ownsFileReader,
                                                        int requestedSize, int channels)
    : reader (fileReader),
      ownsReader (ownsFileReader),
      ringSize (juce::jmax (minRingSize, requestedSize)),
      numChannels (juce::jmax (1, channels)),
      scratch (juce::jmax (1, channels), maxFillSamples)
{
}

SharedBufferingAudioReader::~SharedBufferingAudioReader()
{
    // Waits for a fill of this ring in progress: the thread fills under its list lock.
    CtvrJSharedBufferingAudioReaderThread::unregisterReader (this);

    if (ownsReader)
        delete reader;
}

void SharedBufferingAudioReader::prepareToPlay (int blockSize, double rate)
{
    int length = 0;
    {
        const juce::ScopedLock sl (lock);
        sampleRate = rate;
        // Two blocks only matter when they exceed the ring: ring 8192 with block 512 stays 8192,
        // block 8192 gives 16384.
        length = juce::jmax (ringSize, 2 * blockSize);
        ring.setSize (numChannels, length, false, true, false);
        clearRingLocked();
        nextFill = writtenFrom = readPosition;
    }

    if (reader == nullptr)
        return;

    CtvrJSharedBufferingAudioReaderThread::registerReader (this);

    // Half the ring or a quarter second, whichever is less: at 48000 Hz with a ring of 65536 that
    // is min(32768, 12000) = 12000 samples.
    const juce::int64 wanted = juce::jmin ((juce::int64) (length / 2), (juce::int64) ((int) rate / 4));

    // Blocks the caller until that much is published, waking the thread and rechecking every 5 ms.
    for (;;)
    {
        {
            const juce::ScopedLock sl (lock);
            if (validEnd - validStart >= wanted)
                return;
        }

        CtvrJSharedBufferingAudioReaderThread::wakeIfRunning();
        publishedEvent.wait (5);
    }
}

void SharedBufferingAudioReader::read (juce::AudioSampleBuffer& dest, int destStart, int numSamples,
                                       juce::int64 c)
{
    jassert (destStart >= 0 && destStart + numSamples <= dest.getNumSamples());

    if (numSamples <= 0)
        return;

    {
        const juce::ScopedLock sl (lock);
        const int length = ring.getNumSamples();

        if (length == 0 || reader == nullptr)
            return;

        // Only requests of at most a ring less both guards are served whole.
        jassert (numSamples <= length - 2 * guardSamples);

        // For c = -100 and 300 samples, only the 200 from position 0 must be in the ring.
        const juce::int64 end = c + numSamples;
        // Positions before 0 are never in the file: only the rest must be in the ring.
        const juce::int64 needed = end - juce::jmax (c, (juce::int64) 0);

        // Clamped to the valid window, f to m is the part of the request the ring holds; f == m
        // means no overlap.
        juce::int64 f = juce::jlimit (validStart, validEnd, c);
        juce::int64 m = juce::jlimit (validStart, validEnd, end);

        if (needed > 0 && (f == m || m - f < needed))
        {
            clearRingLocked();
            // Starts a guard before the request so a small step back still finds its samples; the
            // clear bumps generation, so a background fill in flight is dropped.
            readPosition = nextFill = writtenFrom = juce::jmax (c - guardSamples, (juce::int64) 0);

            while (fillLocked())
            {
            }

            f = juce::jlimit (validStart, validEnd, c);
            m = juce::jlimit (validStart, validEnd, end);
        }

        // Offsets into dest: samples first to last come from the ring, those before first are
        // silenced and those from last on are left as they were.
        const int first = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, f - c);
        const int last = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, m - c);
        const int channels = juce::jmin (numChannels, dest.getNumChannels());

        for (int ch = channels; --ch >= 0;)
        {
            if (first < last)
            {
                const int index = (int) ((c + first) % length);
                const int count = last - first;
                const int firstPiece = juce::jmin (count, length - index);
                dest.copyFrom (ch, destStart + first, ring, ch, index, firstPiece);
                if (count > firstPiece)
                    dest.copyFrom (ch, destStart + first + firstPiece, ring, ch, 0, count - firstPiece);
            }

            // The part before the available data (such as positions before 0) reads as silence.
            if (first > 0)
                dest.clear (ch, destStart, first);
        }

        // Lets the next fill reuse the ring up to a guard behind this read.
        readPosition = juce::jmax (c - guardSamples, (juce::int64) 0);
    }

    CtvrJSharedBufferingAudioReaderThread::wakeIfRunning();
}

bool SharedBufferingAudioReader::fill()
{
    const juce::ScopedLock fl (fillLock);

    juce::int64 from = 0, to = 0, readFrom = 0;
    std::uint64_t startedIn = 0;
    {
        const juce::ScopedLock sl (lock);
        const int length = ring.getNumSamples();

        // No room: the fill front is already a ring less the guard ahead of the reader.
        if (length == 0 || reader == nullptr || nextFill - readPosition > length - guardSamples)
            return false;

        from = juce::jmax (nextFill, (juce::int64) 0);
        // With guard 512, a ring of 8192, readPosition 0 and nextFill 4096, to = min(7680, 11776,
        // 4096 + maxFillSamples), which is 7680 for a large enough maximum.
        to = juce::jmin (readPosition + length - guardSamples, from + length - guardSamples,
                         from + maxFillSamples);
        readFrom = readPosition;
        startedIn = generation;
    }

    if (to <= from)
        return false;

    const int count = (int) (to - from);
    {
        const juce::ScopedLock rl (readerLock);
        // The file is read without the main lock, so read can copy from the ring meanwhile.
        reader->read (&scratch, 0, count, from, true, numChannels > 1);
    }

    const juce::ScopedLock sl (lock);

    // A refill or a new preparation since the positions were taken makes these samples stale.
    if (startedIn != generation || nextFill != from)
        return true;

    copyIntoRing (ring, scratch, count, from);
    nextFill = to;
    // Older samples were overwritten, so the window starts no earlier than a ring behind its end,
    // nor before the read position at the start of the fill or writtenFrom.
    validStart = juce::jmax (readFrom, writtenFrom, to - ring.getNumSamples());
    validEnd = to;
    publishedEvent.signal();
    return true;
}

// Like fill, but with the lock held and reading into the ring directly; a background fill that
// finishes later sees the changed generation or nextFill and drops its samples.
bool SharedBufferingAudioReader::fillLocked()
{
    const int length = ring.getNumSamples();

    if (length == 0 || nextFill - readPosition > length - guardSamples)
        return false;

    const juce::int64 from = juce::jmax (nextFill, (juce::int64) 0);
    const juce::int64 to = juce::jmin (readPosition + length - guardSamples, from + length - guardSamples,
                                       from + maxFillSamples);
    if (to <= from)
        return false;

    {
        const juce::ScopedLock rl (readerLock);
        const int count = (int) (to - from);
        const int index = (int) (from % length);
        const int firstPiece = juce::jmin (count, length - index);
        reader->read (&ring, index, firstPiece, from, true, numChannels > 1);
        if (count > firstPiece)
            reader->read (&ring, 0, count - firstPiece, from + firstPiece, true, numChannels > 1);
    }

    nextFill = to;
    validStart = juce::jmax (readPosition, writtenFrom, to - length);
    validEnd = to;
    publishedEvent.signal();
    return true;
}

void SharedBufferingAudioReader::clearRingLocked()
{
    ring.clear();
    validStart = validEnd = 0;
    ++generation;
}

void SharedBufferingAudioReader::copyIntoRing (juce::AudioSampleBuffer& target, const juce::AudioSampleBuffer& source,
                                               int count, juce::int64 position)
{
    const int length = target.getNumSamples();
    const int index = (int) (position % length);
    const int firstPiece = juce::jmin (count, length - index);

    for (int ch = 0; ch < target.getNumChannels(); ++ch)
    {
        target.copyFrom (ch, index, source, ch, 0, firstPiece);
        if (count > firstPiece)
            target.copyFrom (ch, 0, source, ch, firstPiece, count - firstPiece);
    }
}

int SharedBufferingAudioReader::getRingLength() const
{
    const juce::ScopedLock sl (lock);
    // Before prepareToPlay the ring is empty, so the requested size is reported.
    return ring.getNumSamples() > 0 ? ring.getNumSamples() : ringSize;
}

juce::Range<juce::int64> SharedBufferingAudioReader::getValidRange() const
{
    const juce::ScopedLock sl (lock);
    return { validStart, validEnd };
}

double SharedBufferingAudioReader::getSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return sampleRate;
}
