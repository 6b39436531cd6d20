// Counts heap allocations made by the measuring thread while counting is switched on, to show
// that the audio-thread paths allocate nothing per block.
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/AllocationCounter.h"
#include "support/engine/FakePlayHead.h"
#include "support/engine/FunctionReader.h"
#include "support/engine/TestPSOLAVoice.h"
#include "support/engine/TestVoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
// Thread-local, so allocations made by threads that never began counting do not reach the shared
// count.
thread_local bool countingOnThisThread = false;
// Shared by every thread that has counting on; atomic, so increments and allocationsCounted's load
// never race.
std::atomic<int> allocations { 0 };
} // namespace

namespace testsupport
{
// Resets the shared count to zero before turning counting on for the calling thread only, so each
// measurement starts from zero.
void beginCountingAllocations()
{
    allocations = 0;
    countingOnThisThread = true;
}

// Only clears the flag; the count stays readable through allocationsCounted until the next begin.
void endCountingAllocations() { countingOnThisThread = false; }
int allocationsCounted() { return allocations.load(); }
} // namespace testsupport

using testsupport::CountAllocations;

// The suite is linked with malloc, calloc and realloc wrapped, so that the memory JUCE's
// containers take is counted too.
extern "C"
{
// With the linker's --wrap option, the __real_ names reach the underlying allocator and calls to
// malloc, calloc and realloc land in the __wrap_ functions below.
void* __real_malloc (std::size_t size);
void* __real_calloc (std::size_t count, std::size_t size);
void* __real_realloc (void* p, std::size_t size);

void* __wrap_malloc (std::size_t size)
{
    if (countingOnThisThread)
        ++allocations;
    return __real_malloc (size);
}

void* __wrap_calloc (std::size_t count, std::size_t size)
{
    if (countingOnThisThread)
        ++allocations;
    return __real_calloc (count, size);
}

// Counts every call, including one that shrinks a block or is given a null pointer, so any realloc
// in a measured path fails the tests.
void* __wrap_realloc (void* p, std::size_t size)
{
    if (countingOnThisThread)
        ++allocations;
    return __real_realloc (p, size);
}
}

// Calls __real_malloc rather than malloc, so one new is counted once here and not again in
// __wrap_malloc; a zero size becomes 1, so a distinct non-null pointer still comes back.
void* operator new (std::size_t size)
{
    if (countingOnThisThread)
        ++allocations;

    if (void* p = __real_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// Goes through the scalar operator, so an array new is counted exactly once.
void* operator new[] (std::size_t size) { return operator new (size); }
// The analysis allocates without exceptions; its memory is freed by the operators below too.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingOnThisThread)
        ++allocations;
    // Returns null on failure instead of throwing.
    return __real_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
// Every new above takes its memory from __real_malloc, so std::free releases it; free is not
// wrapped, so releases are never counted.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
constexpr int block = 512;

// Four test voices on tracks 0 to 3, with pans of -0.5, -0.2, 0.1 and 0.4, played through a
// transport that loops from 0.5 s to 0.6 s.
struct FourVoiceRig
{
    CtvrJPositionableMixerAudioSource mixer { juce::Colours::red };
    CtvrJLoopableTransportSource transport;

    explicit FourVoiceRig (int outputChannels = 2)
    {
        mixer.setMultiTrackOutputEnabled (true);
        mixer.ensureTrack (3);

        for (int t = 0; t < 4; ++t)
        {
            mixer.addSourceToTrack (new testsupport::TestVoice(), t, false, true);
            mixer.setTrackPan (t, -0.5f + 0.3f * (float) t);
        }

        // Soloing and then unsoloing track 2 leaves all four tracks audible, after the solo path
        // has run once outside any count.
        mixer.setTrackSoloed (2, true);
        mixer.setTrackSoloed (2, false);
        transport.setSource (&mixer, 0, 0.0);
        transport.prepareToPlay (block, 44100.0, outputChannels);
        // The loop lasts 0.1 s, which is 4410 samples or about 8.6 blocks of 512, so loop
        // crossings fall partway through a block.
        transport.setLoopStart (0.5);
        transport.setLoopEnd (0.6);
        transport.setLoopEnabled (true);
        transport.start (false);
    }
};
} // namespace

// The delete is not counted, so the expected total is exactly the one new.
TEST (Allocation, CountingSeesAllocations)
{
    CountAllocations counting;
    void* p = ::operator new (16);
    ::operator delete (p);
    EXPECT_EQ (allocations.load(), 1);
}

TEST (Allocation, MixerBlocksOfVaryingSizeAllocateNothing)
{
    FourVoiceRig rig;
    rig.mixer.prepareToPlay (block, 44100.0);
    juce::AudioSampleBuffer buffer (10, block);

    CountAllocations counting;

    // Sizes 1, 100, 257 and 300 are smaller than the prepared 512 and do not divide it; none is
    // larger than 512.
    for (int n : { 512, 100, 300, 1, 512, 257 })
        rig.mixer.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));

    rig.mixer.setNextReadPosition (1000);
    EXPECT_EQ (allocations.load(), 0);
}

TEST (Allocation, TransportLoopCrossingsStopAndScrubAllocateNothing)
{
    // Runs once with a stereo output and once with ten output channels.
    for (int channels : { 2, 10 })
    {
        // The crossing buffer is prepared for every output channel: the first crossing included.
        FourVoiceRig rig (channels);
        juce::AudioSampleBuffer buffer (channels, block);
        const juce::AudioSourceChannelInfo info (&buffer, 0, block);

        CountAllocations counting;

        for (int b = 0; b < 60; ++b) // about seven loop crossings
            rig.transport.getNextAudioBlock (info);

        // Turns scrubbing on and jumps to 0.2 s, before the loop start.
        rig.transport.setScrubbing (true);
        rig.transport.setPosition (0.2);

        for (int b = 0; b < 4; ++b)
            rig.transport.getNextAudioBlock (info);

        rig.transport.setScrubbing (false);
        // Measures both the block in which the transport stops and a block after it has stopped.
        rig.transport.stop (false);
        rig.transport.getNextAudioBlock (info);
        rig.transport.getNextAudioBlock (info);

        EXPECT_EQ (allocations.load(), 0) << channels << " channels";
    }
}

TEST (Allocation, ProcessorFollowingASteadyHostAllocatesNothing)
{
    constexpr double rate = 44100.0;

    for (bool withVoice : { false, true })
    {
        CtvrJCantorelAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
        testsupport::FakePlayHead head (rate);
        head.playing = true;
        processor.setPlayHead (&head);
        if (withVoice)
            processor.getMixerManager().getCurrentMixer()->addSourceToTrack (new testsupport::TestVoice (2.0, rate), 0, false, true);

        juce::AudioSampleBuffer buffer (10, block);
        juce::MidiBuffer midi;
        // Reserves 1024 bytes before counting starts, so MIDI written during the measured blocks
        // fits without the buffer growing.
        midi.ensureSize (1024);
        juce::int64 at = 0;
        // Moves the fake head forward by exactly one block each time, which is a steady host; for
        // example, at = 512 gives 512 / 44100 ≈ 0.0116 s.
        auto play = [&] (int blocks) {
            for (int b = 0; b < blocks; ++b, at += block)
            {
                head.seconds = (double) at / rate;
                midi.clear();
                processor.processBlock (buffer, midi);
            }
        };

        // The first block starts the transport, which posts a change message.
        play (1);
        CountAllocations counting;
        // 500 blocks of 512 frames come to 256000 samples, about 5.8 s, well past the end of the 2
        // s voice.
        play (500); // past the voice's end
        EXPECT_EQ (allocations.load(), 0) << (withVoice ? "2-s voice" : "empty project");
        // The head is declared after the processor, so it is destroyed first; clearing the pointer
        // stops the processor from keeping it after that.
        processor.setPlayHead (nullptr);
    }
}

TEST (Allocation, RecordedVoiceBlocksRepositionsAndScrubbingAllocateNothing)
{
    constexpr double rate = 44100.0;
    testsupport::FakeVoiceAnalysis fake;
    fake.addMarks (0, 3 * 44100, 200, [] (int) { return 60.0f; });
    // A 3 s signal whose phase advances 0.031 rad per sample, which is about 0.031 × 44100 / 2π ≈
    // 217.6 Hz.
    testsupport::TestPSOLAVoice voice (fake, new testsupport::FunctionProvider (rate, 3 * 44100, [] (juce::int64 p)
    {
        return (float) std::sin ((double) p * 0.031);
    }));
    voice.addNote (0, 300, 60.0f);
    voice.addNote (300, 600, 62.0f);
    voice.prepareToPlay (block, rate);
    voice.setNextReadPosition (0);
    // Two blocks long, so that the 1024-frame blocks requested below fit.
    juce::AudioSampleBuffer buffer (2, 2 * block);

    // No MIDI listener: a note-on would be a posted message, counted apart.
    CountAllocations counting;

    // Every seventh block (b = 0, 7, 14, ...) asks for 1024 frames; the others ask for 512 − b
    // frames, falling from 511 to 313.
    for (int b = 0; b < 200; ++b)
        voice.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, b % 7 == 0 ? 2 * block : block - b));

    for (int b = 0; b < 6; ++b)
    {
        // 30000 samples is about 0.68 s; each seek is followed by a block read from the new
        // position.
        voice.setNextReadPosition (30000);
        voice.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, block));
    }

    // 100000 samples is about 2.27 s, still inside the 132300-sample signal.
    voice.setNextReadPosition (100000);
    voice.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, block));
    EXPECT_EQ (allocations.load(), 0);
}
