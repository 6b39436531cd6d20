// The chord bar ("chords") over the piano-roll and score canvases: one button per melody note of
// every voice a chord-engine controller harmonizes, placed like the note, labelled with its chord.
#pragma once

#include "dsp/harmony/HarmonyTypes.h"
#include "views/arrangement/CtvrJHorizontalDisplay.h"
#include "views/arrangement/CtvrJSelectedHarmonyObjects.h"

class CtvrJHarmonyButton;
class CtvrJMixerManager;

// The bar's chord names ("C", "a", "b m7b5", "Bb 7"); "--" for what has no name here.
juce::String getChordName (const ChordDescriptor& chord, bool useFlats);

class CtvrJAdditionalHarmonyBar : public CtvrJHorizontalDisplay,
                                  private juce::Timer
{
public:
    CtvrJAdditionalHarmonyBar (CtvrJMixerManager* mixerManager, juce::UndoManager* undoManager);
    ~CtvrJAdditionalHarmonyBar() override;

    void rebuild() override;
    void paint (juce::Graphics&) override;
    // A change of the canvas: notes and chords are never selected together.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }
    CtvrJSelectedHarmonyObjects& getSelection() noexcept { return selection; }
    int getNumButtons() const noexcept { return buttons.size(); }
    CtvrJHarmonyButton* getButton (int index) const noexcept { return buttons[index]; }
    int indexOfButton (CtvrJHarmonyButton* button) const noexcept { return buttons.indexOf (button); }

    // True while live-input chords wait for the mouse button to be released.
    bool hasDeferredCommits() const noexcept { return isTimerRunning(); }

    static constexpr int deferredRebuildMilliseconds = 50;

private:
    void timerCallback() override;
    void deferRebuild();
    void setNumButtons (int n);

    CtvrJMixerManager* mixerManager = nullptr;
    juce::UndoManager* undoManager = nullptr;
    CtvrJSelectedHarmonyObjects selection;
    juce::Array<CtvrJHarmonyButton*> buttons;
    bool rebuilding = false;
    int ticksSinceRelease = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJAdditionalHarmonyBar)
};
