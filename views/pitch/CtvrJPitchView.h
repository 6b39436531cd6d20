// The piano-roll view: the keyboard column at the left, the pitch display as the canvas, and
// the chord bar when one is given. It shows every voice of the current mixer.
#pragma once

#include "views/arrangement/CtvrJAudioViewBase.h"

class CtvrJKeyboardDisplay;
class CtvrJPitchDisplay;

class CtvrJPitchView : public CtvrJAudioViewBase
{
public:
    // Without the build flag a subclass lays itself out.
    CtvrJPitchView (juce::UndoManager* undoManager, CtvrJMixerManager* mixerManager, CtvrJAudioClipboard* clipboard,
                    CtvrJAudioViewLooks* looks, CtvrJHorizontalDisplay* chordBar, bool build = true);
    ~CtvrJPitchView() override;

    void refreshFromModel() override;
    void copySelectionToClipboard() override;
    void setLayoutDefaults() override;
    void createDisplays() override;
    void actionListenerCallback (const juce::String& action) override;

    void deselectAll();
    bool isAdvancedEditMode() const;
    void setAdvancedEditMode (bool shouldBeOn);
    bool isVibratoEditMode() const;
    void setVibratoEditMode (bool shouldBeOn);

    CtvrJPitchDisplay* getPitchDisplay() const noexcept { return pitchDisplay; }
    CtvrJKeyboardDisplay* getKeyboard() const noexcept { return keyboard; }

protected:
    CtvrJPitchDisplay* pitchDisplay = nullptr;   // the base's main display
    CtvrJKeyboardDisplay* keyboard = nullptr;    // the base's vertical display

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJPitchView)
};
