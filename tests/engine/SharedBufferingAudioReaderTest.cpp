#include "engine/CtvrJSharedBufferingAudioReaderThread.h"
#include "engine/SharedBufferingAudioReader.h"
#include "resources/LoadTimeLocks.h"
#include "support/engine/TestVoice.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>

using testsupport::SignalReader;

namespace
{
constexpr double rate = 44100.0;
constexpr juce::int64 fileLength = 10 * 44100;

// The ramp reader that notes the longest single read and, when armed, holds the next read made
// on another thread until released.
class WatchedReader : public SignalReader
{
public:
    WatchedReader() : SignalReader (rate, fileLength) {}

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int count) override
    {
        int longest = longestRead.load();
        while (count > longest && ! longestRead.compare_exchange_weak (longest, count))
        {
        }

        if (armed.load() && std::this_thread::get_id() != testThread)
        {
            armed = false;
            entered.signal();
            release.wait (20000);
        }

        return SignalReader::readSamples (dest, numDest, offset, start, count);
    }

    std::atomic<int> longestRead { 0 };
    std::atomic<bool> armed { false };
    std::thread::id testThread = std::this_thread::get_id();
    juce::WaitableEvent entered, release;
};

float expectedAt (juce::int64 p, int channel)
{
    return (p >= 0 && p < fileLength) ? SignalReader::valueAt (p, channel) : 0.0f;
}

// Reads [c, c + n) and counts the samples that differ from the file (unwritten ones included).
int wrongSamples (SharedBufferingAudioReader& ring, juce::int64 c, int n, juce::WaitableEvent* aboutToRead = nullptr)
{
    juce::AudioSampleBuffer dest (2, n);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (dest.getWritePointer (ch), std::numeric_limits<float>::quiet_NaN(), n);

    if (aboutToRead != nullptr)
        aboutToRead->signal();
    ring.read (dest, 0, n, c);

    int wrong = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            if (! (dest.getSample (ch, i) == expectedAt (c + i, ch)))
                ++wrong;
    return wrong;
}

bool waitFor (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();
        juce::Thread::yield();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace

TEST (SharedBufferingReader, RingSizeFromRequestAndBlock)
{
    struct Case { int requested, block, expected; };
    for (auto c : { Case { 100, 64, 1024 }, Case { 8192, 512, 8192 }, Case { 8192, 4096, 8192 },
                    Case { 2000, 1500, 3000 } })
    {
        WatchedReader reader;
        SharedBufferingAudioReader ring (&reader, false, c.requested, 2);
        ring.prepareToPlay (c.block, rate);
        EXPECT_EQ (ring.getRingLength(), c.expected) << c.requested << " " << c.block;
        EXPECT_EQ (ring.getMaxWholeRequest(), c.expected - 1024);
    }
}

TEST (SharedBufferingReader, PrepareReturnsOnceTheMinimumIsBuffered)
{
    struct Case { int requested; double sampleRate; juce::int64 wanted; };
    for (auto c : { Case { 8192, 44100.0, 4096 }, Case { 8192, 8000.0, 2000 }, Case { 100000, 44100.0, 11025 } })
    {
        WatchedReader reader;
        SharedBufferingAudioReader ring (&reader, false, c.requested, 2);
        ring.prepareToPlay (512, c.sampleRate);
        EXPECT_GE (ring.getValidRange().getLength(), c.wanted) << c.requested;
        EXPECT_EQ (ring.getValidRange().getStart(), 0);
    }
}

TEST (SharedBufferingReader, ServesZerosBeforeTheFileAndRefillsFromEarlierAfterAJump)
{
    WatchedReader reader;
    SharedBufferingAudioReader ring (&reader, false, 8192, 2);
    ring.prepareToPlay (512, rate);

    // Straddling position 0, and wholly before it.
    EXPECT_EQ (wrongSamples (ring, -100, 300), 0);
    EXPECT_EQ (wrongSamples (ring, -5000, 64), 0);

    // A jump far ahead is served from a refill starting 512 samples before the request.
    EXPECT_EQ (wrongSamples (ring, 200000, 700), 0);
    EXPECT_EQ (ring.getValidRange().getStart(), 200000 - 512);
    EXPECT_GE (ring.getValidRange().getEnd(), 200000 + 700);

    // Close to the start the refill begins at 0.
    EXPECT_EQ (wrongSamples (ring, 300, 100), 0);
    EXPECT_EQ (ring.getValidRange().getStart(), 0);

    // Past the end of the file: zeros from the reader, the rest of the file exact.
    EXPECT_EQ (wrongSamples (ring, fileLength - 50, 200), 0);

    // The largest request that is served whole.
    EXPECT_EQ (wrongSamples (ring, 123456, ring.getMaxWholeRequest()), 0);
}

TEST (SharedBufferingReader, PlayingForwardReadsFromMemoryInPiecesOfAtMost2048)
{
    WatchedReader reader;
    SharedBufferingAudioReader ring (&reader, false, 8192, 2);
    ring.prepareToPlay (512, rate);

    int wrong = 0;
    juce::int64 readPosition = 0;
    for (juce::int64 c = 0; c < 3 * 44100; c += 256)
    {
        // Wait until the thread has filled the ring, so no read misses.
        ASSERT_TRUE (waitFor ([&] { return ring.getValidRange().getEnd() >= readPosition + 8192 - 512; }));
        readPosition = juce::jmax ((juce::int64) 0, c - 512);
        const auto before = ring.getValidRange();
        wrong += wrongSamples (ring, c, 256);
        // Served from what was there: no refill moved the range back.
        EXPECT_GE (ring.getValidRange().getStart(), before.getStart());
    }

    EXPECT_EQ (wrong, 0);
    EXPECT_LE (reader.longestRead.load(), SharedBufferingAudioReader::maxFillSamples);
    EXPECT_GT (reader.longestRead.load(), 0);
}

// A fill that was reading when a jump refilled the ring must not publish afterwards: its samples
// and positions belong to the ring before the refill.
TEST (SharedBufferingReader, AFillOverlappingARefillIsDiscarded)
{
    WatchedReader reader;
    SharedBufferingAudioReader ring (&reader, false, 8192, 2);
    ring.prepareToPlay (512, rate);
    ASSERT_TRUE (waitFor ([&] { return ring.getValidRange().getEnd() == 8192 - 512; }));

    // Reading ahead lets the thread start the next fill, which the reader holds.
    reader.armed = true;
    EXPECT_EQ (wrongSamples (ring, 4096, 64), 0);
    ASSERT_TRUE (reader.entered.wait (20000));

    // A jump refills on another thread while that fill is held. The refill takes the ring lock
    // at once and then waits for the reader, so the held fill publishes after it.
    std::atomic<int> refillWrong { -1 };
    juce::WaitableEvent aboutToRead;
    std::thread audio ([&] { refillWrong = wrongSamples (ring, 20000, 64, &aboutToRead); });
    ASSERT_TRUE (aboutToRead.wait (20000));
    reader.release.signal();
    audio.join();
    EXPECT_EQ (refillWrong.load(), 0);

    // Where the held fill's ring had been, the refill has written other positions.
    EXPECT_EQ (wrongSamples (ring, 4096, 1024), 0);
    EXPECT_EQ (wrongSamples (ring, 20000, 64), 0);

    // Playing on from the refill, the ring filled each time, every sample is the file's.
    int wrong = 0;
    juce::int64 readPosition = 20000 - 512;
    for (juce::int64 c = 20064; c < 50000; c += 512)
    {
        ASSERT_TRUE (waitFor ([&] { return ring.getValidRange().getEnd() >= readPosition + 8192 - 512; }));
        wrong += wrongSamples (ring, c, 512);
        readPosition = c - 512;
    }
    EXPECT_EQ (wrong, 0);
}

// Run under the sanitizers: the reader jumps back and forth while the shared thread fills.
TEST (SharedBufferingReader, StressEveryServedSampleIsTheFiles)
{
    WatchedReader reader;
    SharedBufferingAudioReader ring (&reader, false, 4096, 2);
    ring.prepareToPlay (256, rate);

    std::mt19937 random (1234);
    std::uniform_int_distribution<int> length (1, ring.getMaxWholeRequest());
    std::uniform_int_distribution<int> kind (0, 9);
    std::uniform_int_distribution<int> smallStep (-700, 700);
    std::uniform_int_distribution<juce::int64> anywhere (-3000, fileLength + 3000);

    juce::int64 c = 0;
    int wrong = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const int k = kind (random);
        if (k == 0)
            c = anywhere (random);
        else if (k == 1)
            c += smallStep (random);
        const int n = k < 5 ? length (random) : 128;
        wrong += wrongSamples (ring, c, n);
        c += n;
        if (c > fileLength + 3000)
            c = 0;
    }

    EXPECT_EQ (wrong, 0);
    EXPECT_LE (reader.longestRead.load(), SharedBufferingAudioReader::maxFillSamples);
}

// A ring over a real WAV file, read block by block while the position jumps, returns the file's
// samples exactly; the shared thread is reused by the next ring and leaves five seconds after
// the last one.
TEST (SharedBufferingReader, WavFileEndToEndAndThreadLifetime)
{
    testsupport::TemporaryFolder folder;
    const auto file = folder.file ("ring.wav");
    const int length = 3 * 44100;
    std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) length));
    for (int i = 0; i < length; ++i)
    {
        channels[0][(size_t) i] = 0.8f * std::sin (0.013f * (float) i);
        channels[1][(size_t) i] = 0.5f * std::sin (0.0071f * (float) i + 1.0f);
    }
    ASSERT_TRUE (testsupport::writeAudioFile (file, channels, rate));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> direct (formats.createReaderFor (file));
    ASSERT_NE (direct, nullptr);
    juce::AudioSampleBuffer whole (2, length);
    direct->read (&whole, 0, length, 0, true, true);

    const int createdBefore = CtvrJSharedBufferingAudioReaderThread::getNumCreated();
    const bool existedBefore = CtvrJSharedBufferingAudioReaderThread::exists();
    {
        SharedBufferingAudioReader ring (formats.createReaderFor (file), true, 8192, 2);
        ring.prepareToPlay (512, rate);
        EXPECT_TRUE (CtvrJSharedBufferingAudioReaderThread::exists());

        const juce::int64 starts[] = { 0, 40000, 1000, 100000, 99000, 5000, 131000 };
        juce::AudioSampleBuffer block (2, 512);
        int wrong = 0;
        for (auto start : starts)
        {
            for (juce::int64 c = start; c < start + 20 * 512 && c + 512 <= length; c += 512)
            {
                ring.read (block, 0, 512, c);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        if (block.getSample (ch, i) != whole.getSample (ch, (int) c + i))
                            ++wrong;
            }
        }
        EXPECT_EQ (wrong, 0);
    }

    // Within the five seconds a new ring reuses the thread.
    EXPECT_TRUE (CtvrJSharedBufferingAudioReaderThread::exists());
    {
        WatchedReader reader;
        SharedBufferingAudioReader ring (&reader, false, 8192, 2);
        ring.prepareToPlay (512, rate);
        EXPECT_EQ (wrongSamples (ring, 1000, 512), 0);
    }
    EXPECT_EQ (CtvrJSharedBufferingAudioReaderThread::getNumCreated(), createdBefore + (existedBefore ? 0 : 1));

    const auto lastRingGone = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([] { return ! CtvrJSharedBufferingAudioReaderThread::exists(); }, 60000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - lastRingGone, 4900.0);
}

// The audio thread's wake-up never waits for the process-wide lock (held for seconds while the
// idle timer deletes the thread).
TEST (SharedBufferingReader, ReadDoesNotWaitForTheThreadLock)
{
    WatchedReader reader;
    SharedBufferingAudioReader ring (&reader, false, 8192, 2);
    ring.prepareToPlay (512, rate);
    EXPECT_EQ (wrongSamples (ring, 0, 256), 0);

    juce::WaitableEvent locked, readDone;
    std::atomic<bool> gaveUp { false };
    std::thread holder ([&] {
        const juce::ScopedLock sl (readerThreadSingletonLock);
        locked.signal();
        gaveUp = ! readDone.wait (20000);
    });
    ASSERT_TRUE (locked.wait (20000));

    // Served from the ring, and a refill after a jump, both while the lock is held elsewhere.
    EXPECT_EQ (wrongSamples (ring, 256, 256), 0);
    EXPECT_EQ (wrongSamples (ring, 300000, 256), 0);
    readDone.signal();
    holder.join();
    EXPECT_FALSE (gaveUp.load());
}
