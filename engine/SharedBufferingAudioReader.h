// A read-ahead ring over one audio file. The audio thread reads from memory; the process's one
// shared reader thread keeps the ring filled ahead of the last read. A read the ring cannot
// serve (after a jump) refills it synchronously, starting a little before the request.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

class SharedBufferingAudioReader
{
public:
    // The refill starts this far before a request and the fill stops this far short of the
    // read position a whole ring later.
    static constexpr int guardSamples = 512;
    static constexpr int minRingSize = 1024;
    static constexpr int maxFillSamples = 2048;

    SharedBufferingAudioReader (juce::AudioFormatReader* reader, bool ownsReader, int requestedSize,
                                int numChannels);
    ~SharedBufferingAudioReader();

    // Sizes and clears the ring, registers with the shared thread and returns once
    // min(ring / 2, rate / 4) samples are buffered. Message thread.
    void prepareToPlay (int blockSize, double sampleRate);

    // Copies file samples [filePosition, filePosition + numSamples) to dest at destStart.
    // Positions before 0 read as zeros; positions past the buffered data (past the end of the
    // file) are left alone. A request of at most getMaxWholeRequest() samples is served whole.
    void read (juce::AudioSampleBuffer& dest, int destStart, int numSamples, juce::int64 filePosition);

    // Reads the next piece of the file into the ring; false when the ring is full or there is
    // nothing to read. Called by the shared thread and by a synchronous refill.
    bool fill();

    int getRingLength() const;
    int getMaxWholeRequest() const { return getRingLength() - 2 * guardSamples; }
    int getNumChannels() const noexcept { return numChannels; }

    // The file range held in the ring, [start, end).
    juce::Range<juce::int64> getValidRange() const;
    double getSampleRate() const;

private:
    bool fillLocked();
    void clearRingLocked();
    static void copyIntoRing (juce::AudioSampleBuffer& ring, const juce::AudioSampleBuffer& source,
                              int numSamples, juce::int64 position);

    juce::AudioFormatReader* const reader;
    const bool ownsReader;
    const int ringSize;
    const int numChannels;
    juce::AudioSampleBuffer ring;

    // Ring lock: positions and ring contents. The reader lock is taken after it (readers are
    // not thread-safe, and a synchronous refill reads while the shared thread may be reading).
    juce::CriticalSection lock;
    juce::CriticalSection readerLock;
    // Held for a whole fill from the shared thread; guards the scratch buffer.
    juce::CriticalSection fillLock;
    juce::AudioSampleBuffer scratch;

    juce::int64 validStart = 0;
    juce::int64 validEnd = 0;
    juce::int64 readPosition = 0;
    juce::int64 nextFill = 0;
    // First position written since the ring was last cleared.
    juce::int64 writtenFrom = 0;
    // Bumped whenever the ring is cleared, so a fill begun before does not publish stale data.
    std::uint64_t generation = 0;
    double sampleRate = 0.0;
    juce::WaitableEvent publishedEvent;

    JUCE_DECLARE_NON_COPYABLE (SharedBufferingAudioReader)
};
