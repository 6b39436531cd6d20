// Exchanges two mixer tracks (their sources and every per-track value); undo exchanges them back.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class CtvrJPositionableMixerAudioSource;

class CtvrJTrackSwapTracksAction : public juce::UndoableAction
{
public:
    CtvrJTrackSwapTracksAction (int trackA, int trackB, CtvrJPositionableMixerAudioSource* mixer);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }

private:
    int trackA, trackB;
    CtvrJPositionableMixerAudioSource* mixer;

    JUCE_DECLARE_NON_COPYABLE (CtvrJTrackSwapTracksAction)
};
