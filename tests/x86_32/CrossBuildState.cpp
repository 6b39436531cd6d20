// Writes the plug-in's state block, so that the 32-bit and the 64-bit build can be compared by
// their bytes. Built in both builds.
//   cross_build_state write OUT        a project with settings off their defaults
//   cross_build_state rewrite IN OUT   restores IN into a fresh processor and writes its state
#include "engine/CtvrJCantorelAudioProcessor.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <string>

namespace
{
bool save (CtvrJCantorelAudioProcessor& processor, const char* path)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::File (juce::String::fromUTF8 (path)).replaceWithData (block.getData(), block.getSize());
}
} // namespace

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (! ((mode == "write" && argc == 3) || (mode == "rewrite" && argc == 4)))
    {
        std::fprintf (stderr, "usage: cross_build_state write OUT | rewrite IN OUT\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    CtvrJCantorelAudioProcessor processor;
    if (mode == "write")
    {
        processor.setFollowHost (0);
        processor.setMidiTriggerMode (1);
        auto* mixer = new CtvrJPositionableMixerAudioSource (juce::Colours::grey);
        mixer->ensureTrack (3);
        processor.getMixerManager().addMixer (mixer);
        // Values whose text forms depend on float formatting: gains, pans, tunes off their defaults.
        const auto& params = processor.getParameters();
        for (int i = 0; i < params.size(); ++i)
            params[i]->setValue (static_cast<float> ((i * 37) % 100) / 99.0f);
        return save (processor, argv[2]) ? 0 : 1;
    }
    juce::MemoryBlock in;
    if (! juce::File (juce::String::fromUTF8 (argv[2])).loadFileAsData (in))
        return 1;
    processor.setStateInformation (in.getData(), static_cast<int> (in.getSize()));
    return save (processor, argv[3]) ? 0 : 1;
}
