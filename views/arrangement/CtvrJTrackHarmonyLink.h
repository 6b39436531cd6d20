// What the arranger needs of the harmony model: which voices a melody's harmonization drives,
// and how the melody's main controller leaves its manager and joins it again. Managers and
// controllers pass through the arranger as opaque handles. A track display without a link
// treats every source as a plain voice.
#pragma once

#include <juce_core/juce_core.h>

class CtvrJMovableStretchableAudioFormatReaderSource;

class CtvrJTrackHarmonyLink
{
public:
    using Source = CtvrJMovableStretchableAudioFormatReaderSource;
    using Handle = void*;

    virtual ~CtvrJTrackHarmonyLink() = default;

    // The harmonization manager of a harmony-capable voice; null for any other source.
    virtual Handle getManager (Source* voice) = 0;
    // The voice's own main controller when it is a melody that no sub-controller drives.
    virtual Handle getOwnMainController (Source* voice) = 0;
    // The voices driven by the controller: its sub-controllers in order, their voices in order.
    virtual juce::Array<Source*> getHarmonyVoices (Handle controller) = 0;
    // Takes the controller out of the manager without deleting it.
    virtual void removeMainController (Handle manager, Handle controller) = 0;
    virtual void addMainController (Handle manager, Handle controller) = 0;
    virtual void deleteMainController (Handle controller) = 0;
    // A new chord-harmonizing main controller bound to the melody and added to the manager.
    virtual Handle createMainController (Handle manager, Source* melody) = 0;
};
