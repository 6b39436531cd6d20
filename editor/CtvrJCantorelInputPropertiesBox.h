// The melody's standard pitch (Hz) and original tempo (bpm) as two fields, each edited through a
// pop-up editor. What the values may be is the main controller's business: the box hands it
// whatever number the text reads as (0 for text that is not a number) and then shows what the
// controller holds.
#pragma once

#include "controllablelib/toolbox/TextEditorDesktopOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CtvrJHarmonizerMainControllerBase;

class CtvrJCantorelInputPropertiesBox : public juce::Component, public juce::TextEditor::Listener
{
public:
    // The fields' and tick boxes' look; the preferences overlay uses it too.
    class EditorLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        EditorLookAndFeel();
        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                          bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    };

    // The controller settings the fields show.
    static constexpr int standardPitchKind = 2;
    static constexpr int tempoKind = 4;

    CtvrJCantorelInputPropertiesBox();
    ~CtvrJCantorelInputPropertiesBox() override;

    // Not owned; may be null.
    void setController (CtvrJHarmonizerMainControllerBase*);
    CtvrJHarmonizerMainControllerBase* getController() const noexcept { return controller; }

    void setEditable (bool);

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    juce::TextEditor& getStandardPitchField() noexcept { return standardPitchField; }
    juce::TextEditor& getTempoField() noexcept { return tempoField; }
    tvrControllableToolbox::TextEditorDesktopOverlay& getStandardPitchOverlay() noexcept { return *standardPitchOverlay; }
    tvrControllableToolbox::TextEditorDesktopOverlay& getTempoOverlay() noexcept { return *tempoOverlay; }
    EditorLookAndFeel& getEditorLook() noexcept { return *editorLook; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void showControllerValues();

    // First, so that it outlives every child that draws with it.
    std::unique_ptr<EditorLookAndFeel> editorLook;
    CtvrJHarmonizerMainControllerBase* controller = nullptr;
    juce::Label standardPitchLabel { {}, "Standard pitch" }, hzLabel { {}, "Hz" };
    juce::Label tempoLabel { {}, "Original Tempo" }, bpmLabel { {}, "bpm" };
    juce::TextEditor standardPitchField, tempoField;
    std::unique_ptr<tvrControllableToolbox::TextEditorDesktopOverlay> standardPitchOverlay, tempoOverlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelInputPropertiesBox)
};
