// Cost of the recorded voices' synthesis: four voices over one analysed recording at 44.1 kHz on
// four mixer tracks, in blocks of 64 and 512 (counters: real-time factor, heap allocations per
// block, MIDI messages per block); and one voice whose note lasts 60 s against one with 1 s notes,
// played 50 s in (a note finds its pitch mark from its first mark on every grain).
#include "engine/CtvrJAudioFormatReaderProvider.h"
#include "engine/CtvrJMidiBroadcaster.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "support/core/Signals.h"
#include "support/engine/FakeVoiceAnalysis.h"
#include "support/engine/FunctionReader.h"
#include "support/engine/SynchronousAnalysisRunner.h"
#include "support/engine/TestPSOLAVoice.h"
#include "support/juce/AudioFiles.h"
#include "support/juce/MessageLoop.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
// Set only around the render call in BM_FourVoices, and per thread, so allocations made during
// setup or on other threads never reach the count.
thread_local bool counting = false;
// Reset before each BM_FourVoices loop and read once after it, so each benchmark reports only its
// own blocks.
std::atomic<long> allocations { 0 };
} // namespace

// The replacements pair malloc with free; GCC cannot see that through the inlined operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new (std::size_t size)
{
    // Every scalar and array allocation in the process passes through here, so the flag check has
    // to stay this cheap.
    if (counting)
        ++allocations;
    // A zero-byte request is served as one byte, so that it still gets a distinct non-null pointer
    // instead of being treated as a failure and throwing.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The array form forwards to the scalar form, so an array allocation is counted once, not twice.
void* operator new[] (std::size_t size) { return operator new (size); }
// The analysis allocates without exceptions; its memory is freed by the operators below too.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // Counted like the throwing form; on failure it returns null instead of throwing.
    if (counting)
        ++allocations;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
// Each delete form frees with free, matching the malloc above; the sized forms ignore the size.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#pragma GCC diagnostic pop

namespace
{
constexpr double rate = 44100.0;
constexpr double recordingSeconds = 20.0;

// Counts the notes the voices announce; posted messages are counted apart from rendering.
struct MidiCounter : public CtvrJMidiListener
{
    // Each delivered message adds one; BM_FourVoices reads the total only after draining the
    // posted messages.
    void handleMidiMessage (const juce::MidiMessage&, void*) override { ++received; }
    long received = 0;
};

// Built on first call and shared by every run: 40 notes cycling through eight pitches, starting at
// 0.05 + 0.5 i s and lasting 0.45 s, so the last note (i = 39) starts at 19.55 s and ends at
// exactly 20 s.
const juce::File& recording()
{
    // Static, so the folder and the file in it stay alive until the program exits.
    static testsupport::TemporaryFolder folder;
    static const juce::File file = [] {
        std::vector<testsupport::NoteSpec> notes;
        const int pitches[] = { 60, 62, 64, 65, 67, 69, 67, 65 };
        for (int i = 0; i < 40; ++i)
            notes.push_back ({ (double) pitches[i % 8], 0.05 + 0.5 * i, 0.45, 0.5 });
        const auto f = folder.file ("melody.wav");
        testsupport::writeAudioFile (f, testsupport::noteSequence (notes, rate, recordingSeconds), rate);
        // Analysed once; every voice then reads the cache.
        CtvrJPositionablePSOLASource first (new CtvrJAudioFormatReaderProvider (f), true, false, true,
                                            std::make_unique<testsupport::SynchronousAnalysisRunner>());
        return f;
    }();
    return file;
}

void BM_FourVoices (benchmark::State& state)
{
    const int block = (int) state.range (0);
    const bool withMidi = state.range (1) != 0;
    CtvrJPositionableMixerAudioSource mixer { juce::Colours::red };
    MidiCounter midi;
    if (withMidi)
        mixer.setMidiListener (&midi);
    mixer.ensureTrack (3);
    // One offset per track, applied to every note of that track's voice.
    const float shifts[] = { 0.0f, 4.0f, 7.0f, -5.0f };
    for (int t = 0; t < 4; ++t)
    {
        auto* voice = new CtvrJPositionablePSOLASource (new CtvrJAudioFormatReaderProvider (recording()), true, false, true,
                                                        std::make_unique<testsupport::SynchronousAnalysisRunner>());
        for (int i = 0; i < voice->getNumNotes(); ++i)
            voice->getPitchObject (i)->setPitchOffset (shifts[t]);
        voice->setSendMidi (withMidi);
        mixer.addSourceToTrack (voice, t, false, true);
    }
    mixer.prepareToPlay (block, rate);
    mixer.setNextReadPosition (0);

    juce::AudioSampleBuffer buffer (2, block);
    const juce::AudioSourceChannelInfo info (&buffer, 0, block);
    // 19 s is 837900 samples; the loop seeks back to 0 before this point, so rendering stays
    // inside the 20 s recording, and the seek is kept out of the timing.
    const auto end = (juce::int64) ((recordingSeconds - 1.0) * rate);
    long blocks = 0;
    // Cleared after setup, so the counter holds only allocations made inside the timed
    // getNextAudioBlock calls.
    allocations = 0;

    for (auto _ : state)
    {
        if (mixer.getNextReadPosition() >= end)
        {
            state.PauseTiming();
            mixer.setNextReadPosition (0);
            state.ResumeTiming();
        }
        counting = true;
        mixer.getNextAudioBlock (info);
        counting = false;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        ++blocks;
    }

    state.SetItemsProcessed (state.iterations() * block);
    // Seconds of audio rendered, turned by kIsRate into audio seconds per second of run time: 10
    // means ten times faster than real time.
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * block / rate, benchmark::Counter::kIsRate);
    // jmax keeps the division defined when no block ran.
    state.counters["allocs/block"] = (double) allocations.load() / (double) juce::jmax (1L, blocks);
    if (withMidi)
    {
        // The voices post their messages rather than delivering them during rendering, so the
        // count is read only after those messages have been handled.
        testsupport::drainPostedMessages();
        state.counters["midi/block"] = (double) midi.received / (double) juce::jmax (1L, blocks);
    }
    mixer.removeAllSources();
}
BENCHMARK (BM_FourVoices)->Args ({ 64, 0 })->Args ({ 512, 0 })->Args ({ 512, 1 })->Unit (benchmark::kMicrosecond);

// range(0): length of each note in seconds (60: one note over the whole recording).
void BM_LongNote (benchmark::State& state)
{
    const int noteSeconds = (int) state.range (0);
    constexpr int block = 512, period = 200;
    // 61 s is 2690100 samples, covering the 50 to 55 s window that is played.
    const int length = (int) (61.0 * rate);
    testsupport::FakeVoiceAnalysis fake;
    fake.addMarks (0, length, period, [] (int) { return 60.0f; });
    testsupport::TestPSOLAVoice voice (fake, new testsupport::FunctionProvider (rate, length, [] (juce::int64 p)
    {
        return 0.5f * (float) std::sin ((double) p * 2.0 * 3.14159265358979 / period);
    }));
    // With 200-sample periods: 1 s notes give 220 marks (220.5 truncated), and 60 s notes give
    // 13230 marks. 50 s is mark 11025, which lies inside the first 60 s note.
    const int marksPerNote = (int) (noteSeconds * rate / period);
    const int numMarks = (int) fake.frames.size();
    // Each note spans at least one mark, and its end is capped at the last mark, so a shorter
    // final note takes whatever marks remain.
    for (int first = 0; first + 1 < numMarks; first += marksPerNote)
        voice.addNote (first, juce::jmin (first + marksPerNote, numMarks - 1), 60.0f);
    voice.setSendMidi (false);
    voice.prepareToPlay (block, rate);
    const auto start = (juce::int64) (50.0 * rate);
    voice.setNextReadPosition (start);

    juce::AudioSampleBuffer buffer (2, block);
    const juce::AudioSourceChannelInfo info (&buffer, 0, block);
    for (auto _ : state)
    {
        // After 5 s of audio, play resumes at 50 s, so every timed block lies in the same stretch
        // of the note; the seek is not timed.
        if (voice.getNextReadPosition() > start + (juce::int64) (5.0 * rate))
        {
            state.PauseTiming();
            voice.setNextReadPosition (start);
            state.ResumeTiming();
        }
        voice.getNextAudioBlock (info);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * block);
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * block / rate, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_LongNote)->Arg (1)->Arg (60)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    // The initialiser lives for the whole run, so messages posted during rendering have a message
    // manager to go to.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
