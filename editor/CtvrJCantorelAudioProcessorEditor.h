// The window a host asks the processor for when the user opens the plug-in. It owns almost
// nothing: it shows the processor's long-lived interface component, keeps the window between
// its size limits, follows the host's tempo, time signature and the transport every 40 ms, and
// takes audio and MIDI files (and a small XML text naming regions) dropped onto it.
//
// The timer reads the host's tempo and time signature from the processor's record of the last
// block, never from the play head itself, which is only valid inside the block routine. So the
// window takes nothing from the host before its first block, and keeps the last values while
// the host processes none.
//
// While a snapshot is selected a drag is refused, file or text: an accepted drop would load the
// file and the loading discards every snapshot but the arrangement. The window says why in its
// drop warning, which then stays until its own "Close", since a refused drag never hears of the
// drag leaving.
#pragma once

#include "editor/CtvrJCantorelOverlay.h"
#include "engine/CtvrJMessageBroadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CtvrJCantorelAudioProcessor;
class CtvrJCantorelUIComponent;

class CtvrJCantorelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                          public juce::FileDragAndDropTarget,
                                          public juce::TextDragAndDropTarget,
                                          public CtvrJMessageListener,
                                          public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 40;
    static constexpr const char* dropWarningTitle = "Warning!";
    static constexpr const char* dropWarningText = "Drag'n'Drop is not possible if a snapshot is selected!";

    explicit CtvrJCantorelAudioProcessorEditor (CtvrJCantorelAudioProcessor& processor);
    ~CtvrJCantorelAudioProcessorEditor() override;

    // The processor's editor factory.
    static juce::AudioProcessorEditor* createFor (CtvrJCantorelAudioProcessor& processor);

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // juce::FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override {}
    void fileDragMove (const juce::StringArray&, int, int) override {}
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // juce::TextDragAndDropTarget: the text counts as a one-entry list.
    bool isInterestedInTextDrag (const juce::String& text) override;
    void textDragEnter (const juce::String&, int, int) override {}
    void textDragMove (const juce::String&, int, int) override {}
    void textDragExit (const juce::String&) override {}
    void textDropped (const juce::String& text, int x, int y) override;

    // CtvrJMessageListener: the window listens to nobody.
    void handleMessage (const juce::String&, void*, float, int) override {}

    CtvrJCantorelUIComponent* getInterface() const noexcept { return interface; }
    CtvrJCantorelOverlay& getDropWarning() noexcept { return *dropWarning; }
    juce::ComponentBoundsConstrainer& getSizeLimits() noexcept { return sizeLimits; }
    juce::ResizableCornerComponent& getResizeCorner() noexcept { return resizeCorner; }
    double getLastTempo() const noexcept { return lastTempo; }
    int getLastNumerator() const noexcept { return lastNumerator; }
    int getLastDenominator() const noexcept { return lastDenominator; }

protected:
    // The processor's loading of a dropped file; tests count the calls instead.
    virtual void loadFile (const juce::File& file, int samplePosition);

private:
    CtvrJCantorelAudioProcessor& processor;
    CtvrJCantorelUIComponent* interface = nullptr;
    juce::ComponentBoundsConstrainer sizeLimits;
    juce::ResizableCornerComponent resizeCorner { this, &sizeLimits };
    std::unique_ptr<CtvrJCantorelOverlay> dropWarning;
    double lastTempo = 120.0;
    int lastNumerator = 4;
    int lastDenominator = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelAudioProcessorEditor)
};
