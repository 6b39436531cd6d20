// The piano-roll canvas: a main display whose rows are the 128 MIDI pitches (127 at the top)
// and whose display objects are the notes of the current mixer's voices, one note object per
// note. It draws the piano-key rows under the notes, keeps the note objects bound to the
// engine's notes, holds the edit modes and the pitch-curve overlay.
// The class is written in three files: this one's .cpp (tracks and note objects, edit modes,
// painting), ...Editing.cpp (edits of the selected notes, group gestures, selection commands)
// and ...Zoom.cpp (the pitch-range, fit and note zooms).
#pragma once

#include "engine/CtvrJMessageBroadcaster.h"
#include "views/arrangement/CtvrJMainDisplay.h"
#include "views/pitch/PitchGestureStep.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class CtvrJPitchCurveComponent;
class CtvrJPitchDisplayObject;
class CtvrJPositionablePSOLASource;

class CtvrJPitchDisplay : public CtvrJMainDisplay,
                          public CtvrJMessageListener
{
public:
    CtvrJPitchDisplay (juce::UndoManager* undoManager, CtvrJMixerManager* mixerManager);
    ~CtvrJPitchDisplay() override;

    //==============================================================================
    void addTrack (juce::PositionableAudioSource* voice) override;
    bool addOrUpdateTrack (juce::PositionableAudioSource* voice) override;
    void replaceTrackSource (juce::PositionableAudioSource* oldVoice, juce::PositionableAudioSource* newVoice) override;
    void removeTrack (juce::PositionableAudioSource* voice) override;
    void removeAllTracks() override;
    void updateAdditionalBar() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleMessage (const juce::String& name, void* source, float value, int number) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    bool deleteSelectedObjects() override;
    bool timeCorrectSelection() override;
    void splitSelectionAtCursor() override;
    void getSelectionTimeRange (double& start, double& end) override;
    void selectObjectsInSelectionRange() override;
    juce::Rectangle<int> getZoomToFitBounds (bool all) override;
    void findLassoItemsInArea (juce::Array<CtvrJAudioDisplayObject*>& results, const juce::Rectangle<int>& area) override;

    //==============================================================================
    virtual void zoomToPitchRange (float low, float high);
    virtual float getNoteZoomFactor() const { return noteZoomFactor; }
    virtual void setNoteZoomFactor (float factor) { noteZoomFactor = factor; }
    virtual int getCurrentKey() const { return currentKey; }
    virtual void setCurrentKey (int key);
    virtual CtvrJPitchDisplayObject* findNoteAtCursor();
    virtual void selectNotesWithPitch (int pitch);
    virtual void zoomToTrackPitchRange (int track);

    //==============================================================================
    virtual bool isAdvancedEditMode() const { return advancedEdit != 0; }
    virtual void setAdvancedEditMode (bool shouldBeOn);
    virtual void setVibratoEditMode (bool shouldBeOn);
    virtual bool isVibratoEditMode() const { return vibratoEdit != 0; }
    virtual bool isTrackActive (int track);
    // Nonzero when the track was active already.
    virtual int activateTrack (int track);
    virtual CtvrJPitchCurveComponent* getPitchCurveComponent() const { return pitchCurve; }
    virtual void createTrackObjects (DisplayTrack& track, int trackIndex);
    virtual bool updateTrackObjects (DisplayTrack& track, int trackIndex);
    virtual void setPitchCurveVisible (bool shouldBeVisible);
    virtual bool isPitchCurveVisible() const;
    virtual DisplayTrack* findTrackOfNote (CtvrJPitchDisplayObject* note);
    virtual void drawKeyRows (juce::Graphics&);
    // One note object re-read from its model, or (null) every track rebuilt and refreshed.
    virtual void refreshNotes (CtvrJPitchDisplayObject* note);

    //==============================================================================
    // Cut/glue switched on only while a modifier is held over a note.
    void setTemporaryCutGlueMode (bool on) noexcept { temporaryCutGlueMode = on; }
    bool isTemporaryCutGlueMode() const noexcept { return temporaryCutGlueMode; }

    CtvrJPositionablePSOLASource* getVoiceOfTrack (int trackIndex) const;
    CtvrJPitchDisplayObject* getNoteObject (int trackIndex, int noteIndex) const;
    float getCurveThreshold() const noexcept { return curveThreshold; }
    juce::BubbleMessageComponent* getActivationBubble() const noexcept { return bubble.get(); }

    // Set under the shared note lock while the delete keys delete notes; whoever draws from the
    // note objects under that lock skips them until it has rebuilt its objects.
    bool isRebuilding() const noexcept { return rebuilding; }
    bool isZoomedToNote() const noexcept { return zoomedToNote != 0; }
    void setRebuilding (bool on) noexcept { rebuilding = on; }

protected:
    // A new note object bound to note i of the voice, listened to by the display; a display
    // that draws its notes otherwise makes its own kind.
    virtual CtvrJPitchDisplayObject* makeNoteObject (CtvrJPositionablePSOLASource& voice, int trackIndex, int noteIndex);
    void deleteNoteObject (CtvrJAudioDisplayObject* object);
    // The note object the pointer names when it is still one of the display's, else null: a
    // posted message may arrive after its sender was rebuilt away.
    CtvrJPitchDisplayObject* findLiveNote (void* source) const;
    juce::Array<CtvrJPitchDisplayObject*> getSelectedNotes() const;
    bool isTrackVisible (int track) const;
    float sampledPitchRange (int track, double from, double to, float& lowest, float& highest) const;

    // The group step a gesture over several notes opened, so that its end goes into it and no
    // other transaction is ever undone in its name.
    bool isGroupStepCurrent() const;
    void openGroupStep (CtvrJPitchDisplayObject* source);
    void rollBackGroupStep();
    void applyGroupEdit (CtvrJPitchDisplayObject* source, float a, float b, bool stop);
    void joinSelection (CtvrJPitchDisplayObject* source);
    void zoomToNote (CtvrJPitchDisplayObject* note);
    void zoomBackFromNote();

    PitchGestureStep groupStep;
    juce::Rectangle<int> savedBounds;
    int zoomedToNote = 0;
    int currentKey = 0;
    float noteZoomFactor = 3.5f;
    bool followBeforeZoom = true;

    std::unique_ptr<juce::BubbleMessageComponent> bubble;
    CtvrJPitchCurveComponent* pitchCurve = nullptr;   // owned child
    bool pitchCurveWanted = true;
    int advancedEdit = 0;
    int vibratoEdit = 0;
    bool rebuilding = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJPitchDisplay)
};
