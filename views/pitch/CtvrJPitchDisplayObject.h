// One note of one voice on the piano roll: a bar on the note's row, spanning the row above
// (volume and fade handles) and the row below (transition and drift handles). It reads every
// value from its engine note and draws the plain bar or, for a hovered note of the active voice
// in an edit mode, the advanced-edit or vibrato handle view. Its handles edit the note: dragged,
// turned with the wheel or typed into, each gesture one undo step; with several notes selected
// it hands the gesture to its display instead.
// The class is written in four files: this one's .cpp (binding to the model, cached values),
// ...Drawing.cpp (the drawings), ...Handles.cpp (the hover map and what each handle does) and
// ...Mouse.cpp (the gestures, the typed-value field and their undo steps).
#pragma once

#include "engine/CtvrJMessageBroadcaster.h"
#include "views/arrangement/CtvrJAudioDisplayObject.h"
#include "views/pitch/PitchGestureStep.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class CtvrJAudioViewLooks;
class CtvrJPitchControllerObject;
class CtvrJPitchDisplay;
class CtvrJPitchObjectCursor;
class CtvrJPitchObjectEnvelope;

class CtvrJPitchDisplayObject : public CtvrJAudioDisplayObject,
                                public virtual CtvrJMessageBroadcaster,
                                public juce::TextEditor::Listener,
                                public virtual juce::Timer
{
public:
    CtvrJPitchDisplayObject (CtvrJPitchDisplay* owner, int trackIndex, int noteIndex);
    ~CtvrJPitchDisplayObject() override;

    //==============================================================================
    // Binds the note (and its envelope) to an engine note; null detaches it, after which the
    // object catches no mouse, draws nothing and ignores its timer and change messages. A note
    // deleted while bound detaches it the same way.
    void setModel (CtvrJPitchControllerObject* model, int noteIndex);
    CtvrJPitchControllerObject* getModel() const;
    CtvrJPitchDisplay* getOwnerDisplay() const;
    CtvrJPitchObjectEnvelope* getEnvelope() const noexcept { return envelope; }
    CtvrJPitchObjectCursor* getCursor() const noexcept { return cursor; }
    juce::TextEditor* getTextEditor() const noexcept { return textEditor.getComponent(); }
    // Drag feedback. Made on first use as a child of the owner display and deleted with this
    // object, so that rebuilding the notes leaves none behind.
    juce::BubbleMessageComponent* getBubble();
    juce::Colour getNoteColour() const noexcept { return noteColour; }
    bool areHandlesShown() const noexcept { return handlesShown != 0; }
    bool isVibratoView() const noexcept { return vibratoView != 0; }
    bool isHoverArmed() const noexcept { return hoverArmed != 0; }
    // The text the drag bubble last showed.
    const juce::String& getBubbleText() const noexcept { return bubbleText; }
    int getWheelHandleKind() const noexcept { return wheelHandleKind; }
    float getWheelValue() const noexcept { return wheelValue; }
    int getTextEntryKind() const noexcept { return textEntryKind; }
    // The model's whole state as the last refreshCachedValues found it (a new element, owned by
    // the caller), or null: what a gesture's undo returns the note to.
    juce::XmlElement* createCachedStateXml() const;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override { return false; }

    void updateFromModel (int trackIndex) override;

    //==============================================================================
    virtual bool isTransportInside (bool always);
    virtual int getHandleKind() const { return handleKind; }
    virtual int getTrackIndex() const { return trackIndex; }
    virtual int getNoteIndex() const;
    virtual double getCutOffset();
    virtual float getDragPitchDelta() const { return dragPitchDelta; }
    virtual float getDragTimeDelta() const { return dragTimeDelta; }
    virtual void applyHandleDrag (int kind, float timeDelta, float value);
    virtual bool isTextEntryOpen() const;
    virtual void refreshCachedValues();
    virtual int getRoundedPitch();
    virtual float getCachedStartTime() const { return cachedStartTime; }
    virtual float getCachedEndTime() const { return cachedEndTime; }
    virtual float getCachedPitch() const { return cachedPitch; }
    virtual bool isDrawable() const { return drawable != 0; }
    virtual void setDrawable (bool flag) { drawable = flag ? 1 : 0; }
    virtual float getCachedDuration() const { return cachedEndTime - cachedStartTime; }
    virtual void drawNote (juce::Graphics& g, bool transportInside);
    virtual void drawAdvancedEdit (juce::Graphics& g);
    virtual void drawVibratoEdit (juce::Graphics& g);
    virtual void startTextEntry (int kind);
    virtual void finishTextEntry (const juce::String& text);

    //==============================================================================
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

protected:
    // The note takes its voice's own colour, else its track's in the current mixer.
    void refreshNoteColour (CtvrJPitchControllerObject& m);
    // Shared by the drawings: the note's whole width in the view's scale (not the truncated
    // component width), the signed distance of the pitch to its nearest semitone, and whether
    // the note's voice is the one being edited.
    struct DrawContext
    {
        float rh = 12.0f, w = 0.0f;
        double pps = 200.0;
        float dev = 0.0f;
        bool active = false;
    };
    bool makeDrawContext (DrawContext& c);
    CtvrJAudioViewLooks* getLooks();

    juce::Component::SafePointer<juce::Component> ownerDisplay;
    CtvrJPitchObjectEnvelope* envelope = nullptr;   // owned child
    CtvrJPitchObjectCursor* cursor = nullptr;       // owned child
    int trackIndex;
    int noteIndex;
    // Weak: the display rebinds its objects only while it shows, and a hidden one's timer,
    // started before its tab was left, may fire after a restore deleted the note.
    juce::WeakReference<CtvrJPitchControllerObject> model;
    juce::CriticalSection lock;

    float cachedPitch = 0.0f, cachedDrift = 0.0f, cachedTransitionInTime = 0.0f, cachedTransitionOutTime = 0.0f;
    float cachedRampIn = 0.0f, cachedRampOut = 0.0f, cachedVolume = 0.0f;
    float cachedFadeInTime = 0.0f, cachedFadeOutTime = 0.0f, cachedFadeInGain = 0.0f, cachedFadeOutGain = 0.0f;
    float cachedFormantShift = 0.0f, cachedVibratoRate = 0.0f, cachedVibratoStart = 0.0f, cachedVibratoEnd = 0.0f;
    float cachedTremolo = 0.0f, cachedStartTime = 0.0f, cachedEndTime = 0.0f;
    float cachedTimelineOffset = 0.0f, cachedRegionStart = 0.0f;

    float mouseX = -1.0f;
    int handleKind = 0;
    int wheelHandleKind = 0;
    int textEntryKind = 0;
    int handlesShown = 0;
    int hoverArmed = 0;
    int vibratoView = 0;
    int transportInside = 0;
    int dragging = 0;
    int drawable = 1;
    juce::Component::SafePointer<juce::TextEditor> textEditor;
    juce::Colour noteColour { juce::Colours::transparentBlack };
    float dragPitchDelta = 0.0f;
    float dragTimeDelta = 0.0f;
    float wheelValue = 0.0f;
    juce::Component::SafePointer<juce::BubbleMessageComponent> bubble;

private:
    bool isSingleNoteEdit();
    bool hasSeveralSelected();
    void chooseHandle (juce::Point<int> position);
    void setHandle (int kind, const juce::MouseCursor& cursor, const juce::String& help);
    void showFeedback (const juce::String& text);
    void highlightKey (int pitch);
    void hideHelp();
    bool isWheelEditPending() const noexcept { return wheelHandleKind != 0 && wheelValue != 0.0f; }
    void commitWheelEdit();
    // The steps a press, a wheel edit and a text field opened (a field belongs to the press
    // that opened it), all in the owner display's undo manager.
    juce::UndoManager* getUndoManager() const;
    void rollBack (PitchGestureStep& step);
    void openStep (PitchGestureStep& step);
    void record (juce::UndoableAction* action, PitchGestureStep& step, const juce::String& stepName);

    PitchGestureStep pressStep, wheelStep, textEntryStep;
    // A group gesture's end: its final edit, or, when it has none, a release notice through the
    // same posted list, so that the display sees it after the gesture's start.
    void sendStop (float timeValue, float value);
    void sendReleaseNotice();
    bool groupPress = false, groupWheel = false;
    int stopsSent = 0;
    std::unique_ptr<juce::XmlElement> cachedState;
    juce::String bubbleText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJPitchDisplayObject)
};
