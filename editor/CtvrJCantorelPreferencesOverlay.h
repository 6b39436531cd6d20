// The project-wide output settings: the output standard pitch (400 ... 500 Hz), tuning
// compensation and host tempo synchronisation. The values live in the mixer manager; the overlay
// only shows and changes them.
#pragma once

#include "controllablelib/toolbox/TextEditorDesktopOverlay.h"
#include "editor/CtvrJCantorelInputPropertiesBox.h"
#include "editor/CtvrJCantorelOverlay.h"

#include <memory>

class CtvrJMixerManager;

class CtvrJCantorelPreferencesOverlay : public CtvrJCantorelOverlay
{
public:
    static constexpr float minimumPitch = 400.0f;
    static constexpr float maximumPitch = 500.0f;

    class WidgetContainer : public juce::Component,
                            public juce::ComponentListener,
                            public juce::TextEditor::Listener,
                            public juce::Button::Listener
    {
    public:
        explicit WidgetContainer (CtvrJCantorelPreferencesOverlay& overlay);
        ~WidgetContainer() override;

        void componentVisibilityChanged (juce::Component&) override;
        void textEditorTextChanged (juce::TextEditor&) override;
        void buttonClicked (juce::Button*) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        juce::TextEditor& getPitchField() noexcept { return pitchField; }
        tvrControllableToolbox::TextEditorDesktopOverlay& getPitchOverlay() noexcept { return *pitchOverlay; }
        juce::ToggleButton& getCompensationToggle() noexcept { return compensationToggle; }
        juce::ToggleButton& getTempoToggle() noexcept { return tempoToggle; }
        juce::Label& getPitchLabel() noexcept { return pitchLabel; }
        juce::Label& getHzLabel() noexcept { return hzLabel; }

    private:
        void applyStandardPitch();
        void showPitch();

        CtvrJCantorelPreferencesOverlay& overlay;
        // First, so that it outlives every child that draws with it.
        std::unique_ptr<CtvrJCantorelInputPropertiesBox::EditorLookAndFeel> look;
        juce::Label pitchLabel { {}, "Output standard pitch" }, hzLabel { {}, "Hz" };
        juce::TextEditor pitchField;
        std::unique_ptr<tvrControllableToolbox::TextEditorDesktopOverlay> pitchOverlay;
        juce::ToggleButton compensationToggle { "Enable tuning frequency compensation" };
        juce::ToggleButton tempoToggle { "Enable host tempo synchronization" };

        JUCE_DECLARE_NON_COPYABLE (WidgetContainer)
    };

    CtvrJCantorelPreferencesOverlay (CtvrJMixerManager& mixerManager, juce::UndoManager& undoManager,
                                     CtvrJCantorelOverlayHost& mainInterface);

    // Set by the preferences command when it hid the welcome overlay to open these; closing the
    // preferences then shows the welcome overlay again.
    void setReopenWelcome (bool shouldReopen) noexcept { reopenWelcome = shouldReopen; }
    bool getReopenWelcome() const noexcept { return reopenWelcome; }

    WidgetContainer& getWidgetContainer() noexcept { return *widgets; }
    CtvrJMixerManager& getMixerManager() noexcept { return mixerManager; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    // The pitch as the field shows it: a plain decimal without trailing zeros.
    static juce::String formatPitch (float hz);

private:
    CtvrJMixerManager& mixerManager;
    juce::UndoManager& undoManager;
    CtvrJCantorelOverlayHost& mainInterface;
    bool reopenWelcome = false;
    WidgetContainer* widgets = nullptr; // owned as an item

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelPreferencesOverlay)
};
