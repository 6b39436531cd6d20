// Cost of the host's state: saving and restoring a project of four mixers with four voices each,
// every voice with about 500 notes (one analysed 100 s recording; its cache makes the restores'
// analyses loads). Counter: the state block's size in bytes.
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJCantorelProjectManager.h"
#include "engine/CtvrJHarmonizerPSOLASourceObj.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/core/Signals.h"
#include "support/juce/AudioFiles.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr double rate = 44100.0;
// Four mixers with four voices each make 16 voices, all sharing one analysed melody of 500 notes.
constexpr int numMixers = 4, voicesPerMixer = 4, numNotes = 500;

struct Project
{
    testsupport::TemporaryFolder folder;
    std::unique_ptr<CtvrJCantorelAudioProcessor> processor = std::make_unique<CtvrJCantorelAudioProcessor>();
    juce::MemoryBlock state;
    // Read back from the loaded source after analysis, for the counter.
    int notesPerVoice = 0;

    Project()
    {
        std::vector<int> pitches;
        // Pitches cycle through 55 to 71; e.g. note 3 gets 55 + 21 % 17 = 59.
        for (int i = 0; i < numNotes; ++i)
            pitches.push_back (55 + (i * 7) % 17);
        const auto notes = testsupport::scaleNotes (pitches, 0.15, 0.05, 0.1);
        const auto wav = folder.file ("melody.wav");
        // The recording lasts 0.2 + 0.2 * 500 = 100.2 s.
        testsupport::writeAudioFile (wav, testsupport::noteSequence (notes, rate, 0.2 + 0.2 * numNotes), rate);

        auto& p = *processor;
        p.setRateAndBufferSizeDetails (rate, 512);
        p.prepareToPlay (rate, 512);
        auto& mixers = p.getMixerManager();
        // Starts at 1: mixer 0 already exists and receives the loaded melody below.
        for (int m = 1; m < numMixers; ++m)
        {
            auto* mixer = new CtvrJPositionableMixerAudioSource (CtvrJCantorelProjectManager::defaultTrackColour);
            mixer->ensureTrack (3);
            mixers.addMixer (mixer);
        }

        p.getProjectManager().loadSource (wav.getFullPathName(), 0, false, nullptr, 0, nullptr, nullptr, {}, {});
        auto* melody = dynamic_cast<CtvrJHarmonizerPSOLASourceObj*> (mixers.getMixer (0)->getSource (0));
        notesPerVoice = melody->getNumNotes();
        for (int m = 0; m < numMixers; ++m)
            for (int v = m == 0 ? 1 : 0; v < voicesPerMixer; ++v)
                mixers.getMixer (m)->addSourceToTrack (melody->createCopy(), v, false, true);

        // Saved once here so every restore reads the same block.
        p.getStateInformation (state);
    }
};

Project& project()
{
    // Built on first call and shared by both benchmarks, so the setup and analysis fall outside
    // the timed loops.
    static Project p;
    return p;
}
} // namespace

static void BM_SaveProject (benchmark::State& state)
{
    auto& p = project();
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        // Empties the block so every save starts from nothing and the byte counter reports one
        // save.
        block.reset();
        p.processor->getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
    state.counters["bytes"] = (double) block.getSize();
    state.counters["notesPerVoice"] = p.notesPerVoice;
}
BENCHMARK (BM_SaveProject)->Unit (benchmark::kMillisecond);

static void BM_RestoreProject (benchmark::State& state)
{
    auto& p = project();
    CtvrJCantorelAudioProcessor target;
    target.setRateAndBufferSizeDetails (rate, 512);
    target.prepareToPlay (rate, 512);
    for (auto _ : state)
        target.setStateInformation (p.state.getData(), (int) p.state.getSize());
    state.counters["bytes"] = (double) p.state.getSize();
    // Counts mixer 0's sources times the number of mixers, which equals the voice total because
    // every mixer got the same number of voices.
    state.counters["voices"] = target.getMixerManager().getMixer (0)->getNumSources() * target.getMixerManager().getNumMixers();
}
BENCHMARK (BM_RestoreProject)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the shared project before main returns, while the JUCE initialiser is still in
    // scope.
    project().processor.reset();
    return 0;
}
