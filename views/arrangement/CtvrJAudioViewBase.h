// Base of the timeline views. A view puts a time ruler on top, a vertical ruler on the left,
// an optional additional bar under the ruler and the main display in a zoomable viewport; it
// keeps them aligned, turns the displays' action strings into application messages and gives
// the editor and the engine one set of operations for the whole view.
#pragma once

#include "engine/CtvrJMainDisplayBoundsSource.h"
#include "engine/CtvrJMessageBroadcaster.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CtvrJAudioClipboard;
class CtvrJAudioViewLooks;
class CtvrJHorizontalDisplay;
class CtvrJMainDisplay;
class CtvrJMixerManager;
class CtvrJTimeDisplay;
class CtvrJVerticalDisplay;
class CtvrZoomableViewPort;

// Nothing is dragged out of the plug-in as files or text: the drag container keeps JUCE's
// answers (false) to both external-drop questions.
class CtvrJAudioViewBase : public juce::Component,
                           public juce::ComponentListener,
                           public juce::ChangeListener,
                           public CtvrJMessageBroadcaster,
                           public juce::DragAndDropContainer,
                           public juce::ActionListener,
                           public CtvrJMainDisplayBoundsSource
{
public:
    // Without looks the view makes its own. The looks' properties are copied into the view's,
    // so keys set on the looks afterwards do not reach it. Any argument may be null.
    // The additional bar becomes the view's: its viewport deletes it with the view, so nobody
    // else may delete it, before (the view's destructor still reaches it) or after.
    CtvrJAudioViewBase (juce::UndoManager* undoManager, CtvrJMixerManager* mixerManager,
                        CtvrJAudioClipboard* clipboard, CtvrJAudioViewLooks* looks,
                        CtvrJHorizontalDisplay* additionalBar);
    ~CtvrJAudioViewBase() override;

    //==============================================================================
    // Rebuilds the display tracks from the current mixer.
    virtual void refreshFromModel() = 0;
    virtual void copySelectionToClipboard() = 0;
    virtual int getRulerHeight() { return rulerHeight; }
    virtual void setLayoutDefaults();
    virtual void createDisplays();
    virtual void buildLayout();

    //==============================================================================
    void setTransportPosition (double seconds, bool playing);
    // The time under the arrow's centre.
    double getTransportPosition() const;
    juce::Rectangle<int> getMainDisplayBounds() const override;
    void showTimeRange (double start, double seconds);
    // Keeps beats where they are on screen: the zoom and the loop points scale by
    // new / old tempo.
    void setTempo (float bpm);
    void setTimeSignature (int numerator, int denominator);
    void setLength (float seconds);
    void setSnapToGrid (bool shouldSnap);
    void setCutGlueMode (bool shouldCutGlue);
    bool isCutGlueMode() const;
    void setFollowCursor (bool shouldFollow);
    bool isFollowCursor() const;
    void setEditModesAllowed (bool allowed);
    void setTimeDisplayVisible (bool visible);
    void setVerticalDisplayVisible (bool visible);
    void setScrollBarsShown (bool vertical, bool horizontal);
    void setScrollBarButtonsVisible (bool visible);

    bool hasSelection() const;
    void deselectAll();
    void selectAll();
    void selectLastTrackObjects();
    void selectObjectsInSelectionRange();
    void getSelectionTimeRange (double& start, double& end);
    bool deleteSelectedObjects();
    void pruneSelection();
    void removeStaleTracks();
    bool addOrUpdateTrack (juce::PositionableAudioSource* source);

    //==============================================================================
    CtvrJAudioViewLooks* getLooks() const noexcept { return looks; }
    CtvrJMainDisplay* getMainDisplay() const noexcept { return mainDisplay; }
    CtvrJTimeDisplay* getTimeDisplay() const noexcept { return timeDisplay; }
    CtvrJVerticalDisplay* getVerticalDisplay() const noexcept { return verticalDisplay; }
    CtvrJHorizontalDisplay* getAdditionalBar() const noexcept { return additionalBar; }
    CtvrZoomableViewPort* getZoomableViewport() const noexcept { return zoomableViewport; }
    juce::Viewport* getTimeDisplayViewport() const noexcept { return timeDisplayViewport; }
    juce::Viewport* getAdditionalBarViewport() const noexcept { return additionalBarViewport; }
    juce::Viewport* getVerticalDisplayViewport() const noexcept { return verticalDisplayViewport; }
    CtvrJMixerManager* getMixerManager() const noexcept { return mixerManager; }
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }
    CtvrJAudioClipboard* getAudioClipboard() const noexcept { return audioClipboard; }
    int getNumerator() const noexcept { return numerator; }
    int getDenominator() const noexcept { return denominator; }

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void actionListenerCallback (const juce::String& action) override;

protected:
    // Children, owned through the component tree: each viewport deletes what it shows.
    CtvrZoomableViewPort* zoomableViewport = nullptr;
    juce::Viewport* timeDisplayViewport = nullptr;
    juce::Viewport* additionalBarViewport = nullptr;
    juce::Viewport* verticalDisplayViewport = nullptr;
    CtvrJVerticalDisplay* verticalDisplay = nullptr;
    CtvrJTimeDisplay* timeDisplay = nullptr;
    CtvrJMainDisplay* mainDisplay = nullptr;
    CtvrJAudioClipboard* audioClipboard = nullptr;
    CtvrJHorizontalDisplay* additionalBar = nullptr;
    int verticalDisplayWidth = 33;
    int rulerHeight = 19;
    int numerator = 4, denominator = 4;
    float initialRowHeight = 19.0f;
    juce::UndoManager* undoManager = nullptr;
    CtvrJMixerManager* mixerManager = nullptr;

private:
    void sendLoopPoints();
    double getArrowTime() const;

    CtvrJAudioViewLooks* looks = nullptr;
    std::unique_ptr<CtvrJAudioViewLooks> ownLooks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJAudioViewBase)
};

// The first ancestor of component that is a view, or null.
CtvrJAudioViewBase* findParentAudioView (const juce::Component* component);
