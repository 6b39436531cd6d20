// Pastes the clipboard's copies of first-track clips into a mixer at a time (or onto a new
// track); a pasted melody without a harmony controller gets one. Undo takes the pasted voices
// out without deleting them and puts the earlier voices back as they were; redo pastes the same
// objects again.
//
// Ownership: a voice belongs to the paste action that last added it to a mixer while that
// action is undone, and a copy the clipboard handed over that no paste has placed yet to the
// action that took it; an action destroyed in that state deletes it. Whatever else holds a
// pasted voice (its mixer, a deletion in the arranger) owns it, and a performed paste deletes
// nothing. Several actions may list one voice (pastes of one copy), so the owner is kept per
// voice, on the message thread.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class CtvrJAudioClipboard;
class CtvrJHarmonizationManager;
class CtvrJMovableStretchableAudioFormatReaderSource;
class CtvrJPositionableMixerAudioSource;

class CtvrJcantorelPasteAction : public juce::UndoableAction
{
public:
    using Source = CtvrJMovableStretchableAudioFormatReaderSource;

    CtvrJcantorelPasteAction (CtvrJAudioClipboard* clipboard, CtvrJPositionableMixerAudioSource* mixer,
                              CtvrJHarmonizationManager* harmonizationManager, double time, int intoNewTrack);
    ~CtvrJcantorelPasteAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    // The voices the paste puts into the mixer, in clipboard order.
    juce::Array<Source*> getCopiedSources() const;

private:
    void takeOwnership (Source* voice);
    bool owns (Source* voice) const;
    void deleteVoice (Source* voice);

    std::unique_ptr<juce::XmlElement> state;
    CtvrJPositionableMixerAudioSource* mixer;
    CtvrJAudioClipboard* clipboard;
    CtvrJHarmonizationManager* harmonizationManager;
    int sourceCountAtPerform = 0;
    int trackCountAtPerform = 0;
    juce::Array<juce::WeakReference<Source>> copiedSources;
    juce::Array<Source*> selectedSources;
    double time = 0.0;
    int intoNewTrack = 0;
    int undone = 0;

    // With intoNewTrack: the copies the first perform put on the new track, placed again by redo.
    juce::Array<juce::WeakReference<Source>> newTrackCopies;
    bool performedOnce = false;

    JUCE_DECLARE_NON_COPYABLE (CtvrJcantorelPasteAction)
};
