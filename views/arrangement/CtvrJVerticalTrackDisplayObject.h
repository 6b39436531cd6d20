// One arranger track header: the track's name, close, mute, solo, colour and the show/hide
// switch of the piano roll; it marks the active track. Headers are dragged onto each other to
// exchange two tracks as one undoable step; everything else acts on the current mixer directly.
#pragma once

#include "engine/CtvrJMessageBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class CtvrJMixerManager;
class CtvrJPositionableMixerAudioSource;

class CtvrJVerticalTrackDisplayObject : public juce::Component,
                                        public juce::Button::Listener,
                                        public juce::ChangeListener,
                                        public juce::TextEditor::Listener,
                                        public CtvrJMessageBroadcaster,
                                        public juce::ChangeBroadcaster,
                                        public juce::DragAndDropTarget
{
public:
    // A negative track index makes a header without a track.
    CtvrJVerticalTrackDisplayObject (int trackIndex, CtvrJMixerManager* mixerManager);
    ~CtvrJVerticalTrackDisplayObject() override;

    // Copies the track's flags and colour into the controls.
    void refreshFromMixer();

    int getTrackIndex() const noexcept { return trackIndex; }
    bool hasTrack() const noexcept { return trackIndex >= 0; }
    juce::Colour getColour() const noexcept { return colour; }

    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::TextButton& getMuteButton() noexcept { return muteButton; }
    juce::TextButton& getSoloButton() noexcept { return soloButton; }
    juce::TextButton* getVisibleButton() const noexcept { return visibleButton.get(); }
    juce::TextButton& getColourButton() noexcept { return colourButton; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    // The selector of an open colour menu, else null.
    juce::ColourSelector* getColourSelector() const noexcept { return colourSelector.get(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

private:
    CtvrJPositionableMixerAudioSource* mixer() const;
    bool isActive() const;
    void storeName();
    // Makes the header's track the mixer's active one (a header without a track does nothing).
    void makeTrackActive();

    int trackIndex;
    CtvrJMixerManager* mixerManager;
    juce::TextButton closeButton { "X" };
    juce::TextButton muteButton { "M" };
    juce::TextButton soloButton { "S" };
    std::unique_ptr<juce::TextButton> visibleButton;
    juce::TextEditor nameEditor;
    juce::TextButton colourButton;
    juce::Colour colour;
    // Lives while its menu is open.
    std::unique_ptr<juce::ColourSelector> colourSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJVerticalTrackDisplayObject)
};
