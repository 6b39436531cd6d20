// What the piano roll's undo actions share: finding a note by (track, note index) in a pitch
// display, and the few values of a note and its voice that bounds edits change.
#pragma once

#include "engine/CtvrJHarmonizerBaseObj.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPitchControllerObject.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJPositionablePSOLASource.h"
#include "views/pitch/CtvrJPitchDisplay.h"
#include "views/pitch/CtvrJPitchDisplayObject.h"

#include <vector>

namespace pitchundo
{
inline CtvrJPositionableMixerAudioSource* currentMixer (CtvrJPitchDisplay* display)
{
    auto* manager = display != nullptr ? display->getMixerManager() : nullptr;
    return manager != nullptr ? manager->getCurrentMixer() : nullptr;
}

inline CtvrJPositionablePSOLASource* voiceOf (CtvrJPitchDisplay* display, int track)
{
    return display != nullptr ? display->getVoiceOfTrack (track) : nullptr;
}

// The voice's own note at the index, or null.
inline CtvrJPitchControllerObject* voiceNote (CtvrJPitchDisplay* display, int track, int index)
{
    auto* voice = voiceOf (display, track);
    return voice != nullptr && index >= 0 && index < voice->getNumPitchObjects() ? voice->getPitchObject (index) : nullptr;
}

// The note the object at (track, index) shows. An object detached by a delete, not yet rebound,
// stands for whatever note the voice now holds at its index.
inline CtvrJPitchControllerObject* noteModel (CtvrJPitchDisplay* display, int track, int index)
{
    if (display == nullptr)
        return nullptr;
    if (auto* object = display->getNoteObject (track, index))
        if (auto* model = object->getModel())
            return model;
    return voiceNote (display, track, index);
}

// The note of the voice whose bounds and marks are those of the snapshot, or null.
inline CtvrJPitchControllerObject* findNoteLike (CtvrJPositionablePSOLASource* voice, const juce::XmlElement* snapshot)
{
    if (voice == nullptr || snapshot == nullptr)
        return nullptr;
    for (int i = 0; i < voice->getNumPitchObjects(); ++i)
    {
        auto* note = voice->getPitchObject (i);
        if (note->iCurStartSamplePos == snapshot->getIntAttribute ("iCurStartSamplePos", -1)
            && note->iCurEndSamplePos == snapshot->getIntAttribute ("iCurEndSamplePos", -1)
            && note->getStartIndex() == snapshot->getIntAttribute ("iStartIdx", -1)
            && note->getStopIndex() == snapshot->getIntAttribute ("iStopIdx", -1))
            return note;
    }
    return nullptr;
}

inline void updateObject (CtvrJPitchDisplay* display, int track, int index, int newTrack)
{
    if (display != nullptr)
        if (auto* object = display->getNoteObject (track, index))
            object->updateFromModel (newTrack);
}

// Detaches every object of the track that shows the note, before the note goes, so that nothing
// reads the freed note until the display rebinds its objects. Returns them, to take the note back
// when it stays after all.
inline juce::Array<CtvrJPitchDisplayObject*> detachObjectsOf (CtvrJPitchDisplay* display, int track,
                                                             CtvrJPitchControllerObject* model)
{
    juce::Array<CtvrJPitchDisplayObject*> detached;
    if (display == nullptr || model == nullptr)
        return detached;
    const juce::ScopedLock sl (display->getLock());
    if (auto* t = display->getDisplayTrack (track))
        for (auto* o : t->objects)
            if (auto* n = dynamic_cast<CtvrJPitchDisplayObject*> (o); n != nullptr && n->getModel() == model)
            {
                n->setDrawable (false);
                n->setModel (nullptr, n->getNoteIndex());
                detached.add (n);
            }
    return detached;
}

inline void reattach (const juce::Array<CtvrJPitchDisplayObject*>& objects, CtvrJPitchControllerObject* model)
{
    for (auto* n : objects)
    {
        n->setModel (model, n->getNoteIndex());
        n->updateFromModel (-1);
    }
}

struct VoicePlacement
{
    double offset = 0.0, regionStart = 0.0, regionEnd = 0.0;

    void read (CtvrJPositionablePSOLASource* voice)
    {
        if (voice == nullptr)
            return;
        offset = voice->getPlaybackOffset();
        regionStart = voice->getRegionStart();
        regionEnd = voice->getRegionEnd();
    }

    void write (CtvrJPositionablePSOLASource* voice) const
    {
        if (voice == nullptr)
            return;
        voice->setPlaybackOffset (offset);
        voice->setRegionStart (regionStart, 0);
        voice->setRegionEnd (regionEnd, 0);
    }
};

// The placements of the voices that follow a melody's region, its harmony voices: the model
// moves or cuts them when the melody's start, end or offset moves (on the message after the
// edit), so an edit's undo puts them back with the melody. Found again through the melody's
// controller at each use, in the controller's order; a voice that is no longer there is skipped.
struct FollowerPlacements
{
    std::vector<VoicePlacement> placements;

    template <typename Function>
    static void forEachFollower (CtvrJPositionablePSOLASource* melody, Function&& apply)
    {
        auto* harmonyVoice = dynamic_cast<CtvrJHarmonizerBaseObj*> (melody);
        auto* controller = harmonyVoice != nullptr ? harmonyVoice->getMainController() : nullptr;
        if (controller == nullptr)
            return;
        for (int s = 0; s < controller->getNumSubControllers(); ++s)
            if (auto* sub = controller->getSubController (s))
                for (int v = 0; v < sub->getNumVoices(); ++v)
                    apply (sub->getVoice (v));
    }

    void read (CtvrJPositionablePSOLASource* melody)
    {
        placements.clear();
        forEachFollower (melody, [this] (CtvrJHarmonizerBaseObj* voice) {
            placements.emplace_back();
            placements.back().read (dynamic_cast<CtvrJPositionablePSOLASource*> (voice));
        });
    }

    // As the model moves them: the offset only when it differs (a voice finds its notes again).
    void write (CtvrJPositionablePSOLASource* melody) const
    {
        size_t i = 0;
        forEachFollower (melody, [this, &i] (CtvrJHarmonizerBaseObj* voice) {
            auto* source = dynamic_cast<CtvrJPositionablePSOLASource*> (voice);
            if (source != nullptr && i < placements.size())
            {
                const auto& p = placements[i];
                if (source->getPlaybackOffset() != p.offset)
                    voice->followPlaybackOffset (p.offset);
                source->setRegionStart (p.regionStart, 0);
                source->setRegionEnd (p.regionEnd, 0);
            }
            ++i;
        });
    }
};

// A note's bounds in voice samples, its stretch factor and pitch offset; start -1 = no note.
struct NoteBounds
{
    int start = -1, end = -1;
    double stretch = 1.0, pitchOffset = 0.0;

    void read (CtvrJPitchControllerObject* note)
    {
        if (note == nullptr)
        {
            start = end = -1;
            return;
        }
        start = note->iCurStartSamplePos;
        end = note->iCurEndSamplePos;
        stretch = note->getStretchFactor();
        pitchOffset = note->fCurrentPitchOffset;
    }

    // Through the note's own bounds setter, so that its length and valid start follow the
    // bounds; then the recorded factor.
    void write (CtvrJPitchControllerObject* note, bool withPitchOffset) const
    {
        if (note == nullptr || start < 0)
            return;
        note->setBoundsSamples (start, end, false);
        note->setStretchFactor ((float) stretch);
        if (withPitchOffset)
            note->fCurrentPitchOffset = (float) pitchOffset;
    }
};

inline int lastIndexOf (CtvrJPitchDisplay* display, int track)
{
    auto* voice = voiceOf (display, track);
    return voice != nullptr ? voice->getNumPitchObjects() - 1 : -1;
}
} // namespace pitchundo
