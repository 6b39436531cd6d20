// The smallest concrete view: counts its refreshes and copies nothing.
#pragma once

#include "views/arrangement/CtvrJAudioViewBase.h"

namespace guitest
{
struct TestAudioView : CtvrJAudioViewBase
{
    explicit TestAudioView (CtvrJAudioViewLooks* looks = nullptr, juce::UndoManager* undo = nullptr,
                            CtvrJMixerManager* manager = nullptr, CtvrJHorizontalDisplay* bar = nullptr)
        : CtvrJAudioViewBase (undo, manager, nullptr, looks, bar)
    {
    }

    void refreshFromModel() override { ++refreshes; }
    void copySelectionToClipboard() override {}

    int refreshes = 0;
};
} // namespace guitest
