// The arranger's canvas: one lane per mixer track, one object per source of the current mixer.
// It applies the objects' gestures to the whole selection as undoable steps, deletes, splits,
// selects and frames objects, and draws the lanes.
#pragma once

#include "engine/CtvrJMessageBroadcaster.h"
#include "views/arrangement/CtvrJMainDisplay.h"

class CtvrJPositionableMixerAudioSource;
class CtvrJTrackDisplayObject;
class CtvrJTrackHarmonyLink;

class CtvrJTrackDisplay : public CtvrJMainDisplay,
                          public CtvrJMessageListener
{
public:
    CtvrJTrackDisplay (juce::UndoManager* undoManager, CtvrJMixerManager* mixerManager);
    ~CtvrJTrackDisplay() override;

    void addTrack (juce::PositionableAudioSource* source) override;
    bool addOrUpdateTrack (juce::PositionableAudioSource* source) override;
    void removeTrack (juce::PositionableAudioSource* source) override;
    void removeAllTracks() override;
    juce::Rectangle<int> getZoomToFitBounds (bool allObjects) override;
    bool deleteSelectedObjects() override;
    bool timeCorrectSelection() override { return false; }
    void selectAll() override;
    void splitSelectionAtCursor() override;
    void getSelectionTimeRange (double& start, double& end) override;
    void selectObjectsInSelectionRange() override;

    // The steps of an object's gestures, called by the object while its event is handled.
    // Begins the transaction "edit" with a snapshot of every selected object.
    void gatherSelection();
    // Moves every selected object by the drag distance (pixels) into the open transaction.
    void moveSelection (float dx, float dy);
    // The transaction "edit track": every selected object moved by the seconds.
    void moveSelectionBySeconds (float seconds);

    CtvrJTrackDisplayObject* getObjectForSource (juce::PositionableAudioSource* source) const;
    CtvrJPositionableMixerAudioSource* getCurrentMixer() const;
    static bool mixerHolds (const CtvrJPositionableMixerAudioSource* mixer, juce::PositionableAudioSource* source);

    void setResizeEnabled (bool enabled) noexcept { resizeEnabled = enabled ? 1 : 0; }
    bool isResizeEnabled() const noexcept { return resizeEnabled != 0; }
    void setLaneLimit (int limit) noexcept { laneLimit = limit; }
    int getLaneLimit() const noexcept { return laneLimit; }
    void setMinRowHeight (float h) noexcept { minRowHeight = h; }
    // Not owned; null: every source is a plain voice.
    void setHarmonyLink (CtvrJTrackHarmonyLink* link) noexcept { harmonyLink = link; }
    CtvrJTrackHarmonyLink* getHarmonyLink() const noexcept { return harmonyLink; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void handleMessage (const juce::String& name, void* source, float value, int number) override;

private:
    juce::Array<CtvrJTrackDisplayObject*> getSelectedTrackObjects() const;
    bool isCurrentObject (const void* object) const;

    int resizeEnabled = 1;
    int laneLimit = 1073741824;
    CtvrJTrackHarmonyLink* harmonyLink = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJTrackDisplay)
};
