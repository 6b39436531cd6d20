// A view laid out as the piano roll: keyboard on the left, the pitch display in the middle,
// for the window tests that drive notes through a real peer.
#pragma once

#include "views/arrangement/CtvrJTimeDisplay.h"
#include "views/pitch/CtvrJKeyboardDisplay.h"
#include "views/pitch/CtvrJPitchDisplay.h"

#include "TestAudioView.h"

namespace pitchtest
{
struct PianoRollView : guitest::TestAudioView
{
    PianoRollView (CtvrJAudioViewLooks* looks, juce::UndoManager* undo, CtvrJMixerManager* manager)
        : TestAudioView (looks, undo, manager)
    {
        setLayoutDefaults();
        verticalDisplayWidth = 40;
        initialRowHeight = 12.0f;
        createDisplays();
        buildLayout();
    }

    void createDisplays() override
    {
        timeDisplay = new CtvrJTimeDisplay();
        keyboard = new CtvrJKeyboardDisplay();
        verticalDisplay = keyboard;
        pitchDisplay = new CtvrJPitchDisplay (undoManager, mixerManager);
        mainDisplay = pitchDisplay;
    }

    // Adding a track fits the rows to the voice's pitches; the window tests are drawn for 12-px
    // rows with the given pitch's row at the top of the visible area.
    void showTwelvePixelRowsFrom (int topPitch)
    {
        pitchDisplay->setRowHeight (12.0f, 0.0f);
        getZoomableViewport()->setViewPosition (0, (127 - topPitch) * 12);
    }

    CtvrJKeyboardDisplay* keyboard = nullptr;
    CtvrJPitchDisplay* pitchDisplay = nullptr;
};
} // namespace pitchtest
