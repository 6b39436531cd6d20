// One source of the current mixer drawn on its lane of the arranger: a rounded box from the
// source's audible start to its end with the level envelope, its name and its own tempo. It is
// moved, trimmed, cut, removed, renamed, retimed and recoloured here; every change goes into the
// undo manager, directly or through the track display, which applies moves to the whole
// selection. It also keeps its source from landing on another source of the same mixer track.
#pragma once

#include "engine/CtvrJMessageBroadcaster.h"
#include "views/arrangement/CtvrJAudioDisplayObject.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class CtvrJMovableStretchableAudioFormatReaderSource;
class CtvrJPositionableMixerAudioSource;
class CtvrJTrackDisplay;

class CtvrJTrackDisplayObject : public CtvrJAudioDisplayObject,
                                public juce::Slider::Listener,
                                public juce::Label::Listener,
                                public CtvrJMessageBroadcaster
{
public:
    using Source = CtvrJMovableStretchableAudioFormatReaderSource;

    // Interaction kinds, set by mouseMove.
    enum { kindNone = 0, kindMove = 1, kindLeftEdge = 2, kindRightEdge = 3, kindMoveBySeconds = 4, kindCut = 5 };

    // Objects wider than this many pixels are never buffered to an image.
    static constexpr int maxBufferedWidth = 4096;

    CtvrJTrackDisplayObject (CtvrJTrackDisplay* display, Source* source, int trackIndex);
    ~CtvrJTrackDisplayObject() override;

    void setSelected (bool shouldBeSelected) override;
    void updateFromModel (int trackIndex) override;

    // Takes the source's offset, cuts and track as the start of the next gesture.
    void captureDragStart();
    // Applies one gesture step relative to the drag start; dx is in pixels (kind 4: seconds).
    void applyHandle (int kind, float dx, float dy);

    Source* getSource() const noexcept { return source; }
    int getTrackIndex() const noexcept { return trackIndex; }
    int getInteractionKind() const noexcept { return interactionKind; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getBpmLabel() noexcept { return bpmLabel; }
    juce::ColourSelector& getColourSelector() noexcept { return *colourSelector; }

    // The menu of a right-click release: "remove", and the colour selector when the looks allow.
    juce::PopupMenu createMenu();
    void menuItemChosen (int result);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void sliderValueChanged (juce::Slider*) override {}
    void labelTextChanged (juce::Label*) override;

private:
    CtvrJPositionableMixerAudioSource* currentMixer() const;
    bool isTimeEditable() const;
    int laneOfSource() const;
    bool resolveOverlap (int trackIndex);
    // True when the undo manager's open transaction begins with (or, exactly, is) the given
    // actions: a gesture only ever rolls back the step its own press opened.
    bool openTransactionIs (const juce::Array<const juce::UndoableAction*>& actions, bool exactly) const;
    void rememberPressActions();
    void showMenu();

    int trackIndex;
    Source* source;
    CtvrJTrackDisplay* display;
    float dragStartOffset = 0.0f, dragStartHeadCut = 0.0f, dragStartTailCut = 0.0f;
    int dragStartTrack = 0;
    juce::Label nameLabel { "Label" };
    juce::Label bpmLabel { "BPM" };
    juce::Label bpmSuffixLabel { "BPMsuffix" };
    int interactionKind = kindNone;
    int updateArmed = 1;
    float dragDistanceY = 0.0f, dragDistanceX = 0.0f;
    // Owned; shown inside the pop-up menu, which must be gone before it is deleted.
    std::unique_ptr<juce::ColourSelector> colourSelector;

    // The actions the last press put into the undo manager, and those of the last colour step.
    juce::Array<const juce::UndoableAction*> pressActions;
    juce::Array<const juce::UndoableAction*> colourActions;
    juce::PopupMenu openMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJTrackDisplayObject)
};
