// The two toolbar toggles that remember a state per editor: vibrato edit remembers whether
// advanced edit was on and restores it when it ends; MIDI trigger mode switches the playback
// link off and, when it ends, restores the link as it was.
#pragma once

#include <juce_core/juce_core.h>

class CtvrJCantorelAudioProcessor;
class CtvrJPitchView;

class CtvrJCantorelModeToggles
{
public:
    CtvrJCantorelModeToggles() = default;

    void toggleVibratoEdit (CtvrJPitchView& pianoRoll);
    void toggleHostLink (CtvrJCantorelAudioProcessor& processor);
    void toggleMidiTrigger (CtvrJCantorelAudioProcessor& processor);

    int getRememberedAdvancedEdit() const noexcept { return rememberedAdvancedEdit; }
    int getRememberedHostLink() const noexcept { return rememberedHostLink; }

private:
    // The piano roll's advanced edit before vibrato edit switched it on; off at first.
    int rememberedAdvancedEdit = 0;
    // The host link before MIDI trigger mode switched it off; on at first, as the processor starts linked.
    int rememberedHostLink = 1;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelModeToggles)
};
