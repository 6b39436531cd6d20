// Cost of one block of 512 samples through the mixer alone and through the transport in front
// of it, with four test voices on four tracks (the arrangement's layout) and ten output channels.
#include "engine/CtvrJLoopableTransportSource.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "support/engine/TestVoice.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr int block = 512;
constexpr double rate = 44100.0;

struct Rig
{
    CtvrJPositionableMixerAudioSource mixer { juce::Colours::red };
    CtvrJLoopableTransportSource transport;
    juce::AudioSampleBuffer buffer { 10, block };

    Rig()
    {
        mixer.setMultiTrackOutputEnabled (true);
        mixer.ensureTrack (3);

        for (int t = 0; t < 4; ++t)
        {
            auto* voice = new testsupport::TestVoice();
            voice->slope = 1.0e-7;
            mixer.addSourceToTrack (voice, t, false, true);
            mixer.setTrackPan (t, -0.66f + 0.44f * (float) t);
        }

        mixer.prepareToPlay (block, rate);
        transport.setSource (&mixer, 0, 0.0);
        transport.prepareToPlay (block, rate);
    }
};

void BM_MixerBlock (benchmark::State& state)
{
    Rig rig;
    const juce::AudioSourceChannelInfo info (&rig.buffer, 0, block);

    for (auto _ : state)
    {
        rig.mixer.getNextAudioBlock (info);
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (BM_MixerBlock);

// range(0): 0 plays straight on, 1 loops a region of 0.1 s (a crossing every ninth block).
void BM_TransportBlock (benchmark::State& state)
{
    Rig rig;
    const juce::AudioSourceChannelInfo info (&rig.buffer, 0, block);

    if (state.range (0) != 0)
    {
        rig.transport.setLoopStart (1.0);
        rig.transport.setLoopEnd (1.1);
        rig.transport.setLoopEnabled (true);
        rig.transport.setPosition (1.0);
    }

    rig.transport.start (false);

    for (auto _ : state)
    {
        rig.transport.getNextAudioBlock (info);
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));

        if (state.range (0) == 0 && rig.transport.getCurrentPosition() > 20.0)
            rig.transport.setPosition (0.0);
    }

    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (BM_TransportBlock)->Arg (0)->Arg (1);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
