// The timeline canvas at the centre of every view: time along x (pixels per second), rows
// along y (row height). It is far larger than the area that shows it and scrolls by moving to
// a negative position inside its parent. It draws the bar grid, owns the transport line and
// the rubber band, keeps the display objects per track and the selection, and tells its view
// what happened through action strings. The piano roll, the score and the arranger derive
// from it and fill in the operations left empty here.
#pragma once

#include "views/arrangement/CtvrJAudioDisplayObject.h"
#include "views/arrangement/CtvrJSelectedAudioObjects.h"
#include "views/arrangement/CtvrJTransportCursor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJMixerManager;

class CtvrJMainDisplay : public juce::Component,
                         public juce::ActionBroadcaster,
                         public juce::ChangeListener,
                         public juce::ChangeBroadcaster,
                         public juce::Timer,
                         public juce::LassoSource<CtvrJAudioDisplayObject*>
{
public:
    // The objects drawn for one source of the current mixer. The objects are children of the
    // display, deleted by removeTrackObjects; the source is not owned.
    struct DisplayTrack
    {
        explicit DisplayTrack (juce::PositionableAudioSource* s) : source (s) {}

        void bringObjectsToFront();

        juce::PositionableAudioSource* source;
        juce::Array<CtvrJAudioDisplayObject*> objects;

        JUCE_DECLARE_NON_COPYABLE (DisplayTrack)
    };

    CtvrJMainDisplay (juce::UndoManager* undoManager, CtvrJMixerManager* mixerManager);
    ~CtvrJMainDisplay() override;

    //==============================================================================
    virtual void drawGrid (juce::Graphics& g, bool barsOnly, float top, float bottom);
    // Scrolls the canvas when a drag comes near the visible edges; the result is the event
    // moved by the scrolling done since the last resetDragScrollOffset, so that a dragged
    // object keeps up with the pointer.
    virtual juce::MouseEvent autoScrollForDrag (const juce::MouseEvent& e);
    virtual void resetDragScrollOffset();
    virtual void addTrack (juce::PositionableAudioSource*) {}
    virtual void removeStaleTracks();
    virtual void pruneSelection();
    virtual bool addOrUpdateTrack (juce::PositionableAudioSource*) { return true; }
    virtual void replaceTrackSource (juce::PositionableAudioSource*, juce::PositionableAudioSource*) {}
    virtual void removeTrack (juce::PositionableAudioSource*) {}
    virtual void removeAllTracks() {}
    virtual void updateAdditionalBar();
    virtual juce::Rectangle<int> getZoomToFitBounds (bool) { return {}; }
    virtual bool deleteSelectedObjects() { return false; }
    virtual bool timeCorrectSelection() { return false; }
    virtual void selectAll();
    virtual void splitSelectionAtCursor() {}
    virtual void getSelectionTimeRange (double& start, double& end) { start = end = 0.0; }
    virtual void selectObjectsInSelectionRange() {}
    virtual void selectLastTrackObjects();

    //==============================================================================
    float getLength() const noexcept { return length; }
    void setLength (float seconds);
    double getPixelsPerSecond() const noexcept { return pixelsPerSecond; }
    // anchorX (in the parent) keeps its time; -1 keeps the canvas's x offset.
    void setPixelsPerSecond (double newPixelsPerSecond, double anchorX);
    float getRowHeight() const noexcept { return rowHeight; }
    // anchorY (in the parent) keeps its row; -1 means the middle of the visible height.
    void setRowHeight (float newRowHeight, float anchorY);
    int getNumRows() const noexcept { return numRows; }
    void setNumRows (int n);

    void scrollToShowTime (double seconds);
    void setTransportPosition (double seconds, bool mayScroll, bool playingNow);
    double getCursorPosition() const;
    CtvrJTransportCursor* getTransportCursor() const noexcept { return transportCursor; }

    void setFollowCursor (bool shouldFollow) noexcept { followCursor = shouldFollow; }
    bool isFollowCursor() const noexcept { return followCursor; }
    bool isPlaying() const noexcept { return playing; }
    void setCutGlueMode (bool shouldCutGlue);
    bool isCutGlueMode() const noexcept { return cutGlueMode || temporaryCutGlueMode; }
    void setSnapEnabled (bool enabled) noexcept { snapEnabled = enabled; }
    bool isSnapEnabled() const noexcept { return snapEnabled; }
    void setTimeDisplayVisible (bool visible) { timeDisplayVisible = visible; repaint(); }
    bool isTimeDisplayVisible() const noexcept { return timeDisplayVisible; }
    void setEditModesAllowed (bool allowed) noexcept { editModesAllowed = allowed; }
    bool areEditModesAllowed() const noexcept { return editModesAllowed; }

    void setTempo (float bpm) { tempo = bpm; repaint(); }
    float getTempo() const noexcept { return tempo; }
    void setTimeSignature (int num, int den) { numerator = num; denominator = den; repaint(); }
    int getNumerator() const noexcept { return numerator; }
    int getDenominator() const noexcept { return denominator; }
    void setGridStepsPerBeat (float steps) { gridStepsPerBeat = steps; repaint(); }
    float getGridStepsPerBeat() const noexcept { return gridStepsPerBeat; }

    double snapToGrid (double seconds) const;
    // For signed times and offsets; unchanged while the no-snap modifier is held.
    double snapTime (double seconds) const;

    //==============================================================================
    void zoomBoundsHorizontally (juce::Rectangle<int>& r, double newPixelsPerSecond, double anchorX);
    void zoomBoundsVertically (juce::Rectangle<int>& r, float newRowHeight, float anchorY);
    juce::Rectangle<int> getLassoZoomBounds() const;
    void animateZoomToLasso();
    void animateZoomToFit();
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }
    juce::Rectangle<int> getLastLassoArea() const noexcept { return lastLassoArea; }

    //==============================================================================
    int findTrack (juce::PositionableAudioSource* source, DisplayTrack*& entry) const;
    void findObjectPosition (CtvrJAudioDisplayObject* object, int& trackIndex, int& objectIndex) const;
    void removeTrackObjects (DisplayTrack& track);
    int getNumDisplayTracks() const { return tracks.size(); }
    DisplayTrack* getDisplayTrack (int index) const { return tracks[index]; }

    void deselectAll();
    CtvrJSelectedAudioObjects& getSelection() noexcept { return selection; }
    void findLassoItemsInArea (juce::Array<CtvrJAudioDisplayObject*>& results, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<CtvrJAudioDisplayObject*>& getLassoSelection() override;

    CtvrJMixerManager* getMixerManager() const noexcept { return mixerManager; }
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

protected:
    int visibleWidth() const;
    int visibleHeight() const;
    void setCursorKind (int interactionKind);
    bool isModifierCombinationDown (int interactionKind, juce::ModifierKeys mods) const;

    CtvrJTransportCursor* transportCursor = nullptr;   // owned child
    juce::ComponentAnimator animator;
    float length = 20.0f;
    float rowHeight = 12.0f;
    float minRowHeight = 1.0f, maxRowHeight = 256.0f;
    float minLength = 1.0f;
    float tempo = 120.0f;
    float gridStepsPerBeat = 4.0f;
    float curveThreshold = 3.0f;
    int numerator = 4, denominator = 4;
    int pendingClickX = 0;
    int dragScrollOffsetX = 0, dragScrollOffsetY = 0;
    double pixelsPerSecond = 200.0;
    int numRows = 128;
    bool lassoActive = false;
    bool followCursor = true;
    bool clickPending = false;
    bool playing = false;
    bool snapEnabled = true;
    bool cutGlueMode = false;
    bool timeDisplayVisible = true;
    bool temporaryCutGlueMode = false;
    bool editModesAllowed = true;
    juce::Rectangle<int> dragStartBounds;
    juce::Rectangle<int> lastLassoArea;
    juce::UndoManager* undoManager;
    juce::CriticalSection lock;
    juce::LassoComponent<CtvrJAudioDisplayObject*>* lasso = nullptr;   // owned child
    CtvrJSelectedAudioObjects selection;
    CtvrJMixerManager* mixerManager;
    juce::OwnedArray<DisplayTrack> tracks;

private:
    void placeCursor (int x);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJMainDisplay)
};
