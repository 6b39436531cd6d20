// Copy and paste of voices between tracks, positions and snapshots. The views select whole voices
// (the arranger) or notes of voices (the pitch view); a copy turns the selection into new voices,
// whole or holding only the selected notes; a paste places the copies into a mixer at a time,
// keeping their relative placement and tracks, or onto a new track.
//
// Ownership:
// - The clipboard never lists a freed voice. It holds the selection and the copies through weak
//   references, so a voice freed anywhere else (a state restore, an arranger delete, a snapshot
//   removal, a destroyed undo history) drops out of its lists, with its note list and track, at
//   the next look.
// - A copy belongs to the clipboard until it is handed out (getCopiedSource(s)) or a paste places
//   it in a mixer; then it belongs to its taker or to the mixer. At the next copy, at clear and
//   at destruction the clipboard deletes the copies it still owns that no mixer holds.
// - A paste into a mixer puts the copies themselves there (a second paste into the same mixer
//   moves them), except a copy that another mixer already holds: a fresh createCopy of it goes in
//   its place, so that no voice is owned by two mixers. A fresh copy is the caller's until a
//   mixer holds it; the pastes report every voice they placed, in copied-voice order.
// - When some selected voices have note lists and another has none, that voice is copied whole
//   (the same copy with or without a usable analysis cache).
#pragma once

#include "engine/CtvrJMovableStretchableAudioFormatReaderSource.h"

#include <juce_core/juce_core.h>

class CtvrJMixerManager;
class CtvrJPositionableMixerAudioSource;

class CtvrJAudioClipboard
{
public:
    using Source = CtvrJMovableStretchableAudioFormatReaderSource;

    explicit CtvrJAudioClipboard (CtvrJMixerManager* mixerManager);
    virtual ~CtvrJAudioClipboard();

    // Selection
    void addToSelection (Source* voice);
    void addPitchObjectToSelection (Source* voice, int noteIndex);
    // Replaces the selected voices and their tracks; the note lists stay at their positions.
    void setSelection (const juce::Array<Source*>& voices);
    juce::Array<Source*>* getSelectedSources();
    int getNumSelectedSources();
    Source* getSelectedSource (int index);

    // Copies
    void copySelection();
    void cropCopiedSources (double startSeconds, double endSeconds);
    // The copies handed out here belong to the caller.
    juce::Array<Source*>* getCopiedSources();
    Source* getCopiedSource (int index);
    bool hasCopiedSources();
    // Counts without handing anything out.
    int getNumCopiedSources();
    void setCopiedSources (const juce::Array<Source*>& voices);

    // Returns the voices placed, in copied-voice order (a copy itself, or the fresh copy made
    // for it).
    juce::Array<Source*> pasteAt (double seconds, int trackOffset, CtvrJPositionableMixerAudioSource* mixer);
    juce::Array<Source*> pasteIntoNewTrack();

    void clear();

private:
    struct Copied
    {
        juce::WeakReference<Source> voice;
        int track = 0;
        bool owned = true; // not yet handed out or placed
    };

    void dropFreedVoices();
    void releaseCopies();
    bool isHeldByAnyMixer (Source* voice) const;
    CtvrJPositionableMixerAudioSource* otherHolder (Source* voice, CtvrJPositionableMixerAudioSource* mixer) const;
    int trackInCurrentMixer (Source* voice) const;

    juce::Array<Copied> copiedSources;
    juce::Array<juce::WeakReference<Source>> selectedSources;
    juce::OwnedArray<juce::Array<int>> selectedNotes;
    juce::Array<int> trackIndices;
    CtvrJMixerManager* mixerManager;

    JUCE_DECLARE_NON_COPYABLE (CtvrJAudioClipboard)
};
