// Shown after a melody import so that the user can check the key, scale, standard pitch and
// tempo the analysis found before harmonizing; closing it sets the Harmonize button pulsing.
//
// The widgets edit the melody controller found at the import time each time, so a controller
// that went away in the meantime is never reached; while none is found, they keep what they
// showed and their edits go nowhere.
#pragma once

#include "editor/CtvrJCantorelColumnLayout.h"
#include "editor/CtvrJCantorelInputPropertiesBox.h"
#include "editor/CtvrJCantorelKeySelectorBox.h"
#include "editor/CtvrJCantorelOverlay.h"
#include "editor/CtvrJCantorelPageableListBox.h"

class CtvrJHarmonizationManager;
class CtvrJHarmonizerMainControllerBase;

class CtvrJCantorelImportOverlay : public CtvrJCantorelOverlay
{
public:
    class WidgetContainer : public juce::Component,
                            public juce::ComponentListener,
                            public CtvrJCantorelKeySelectorBox::Listener,
                            public CtvrJCantorelPageableListBox::Listener
    {
    public:
        explicit WidgetContainer (CtvrJCantorelImportOverlay& overlay);
        ~WidgetContainer() override;

        void componentVisibilityChanged (juce::Component&) override;
        void keySelectionChanged (CtvrJCantorelKeySelectorBox*) override;
        void listSelectionChanged (CtvrJCantorelPageableListBox*) override;
        void resized() override;

        CtvrJCantorelKeySelectorBox& getKeySelector() noexcept { return keySelector; }
        CtvrJCantorelPageableListBox& getScaleList() noexcept { return scaleList; }
        CtvrJCantorelInputPropertiesBox& getInputProperties() noexcept { return inputProperties; }

    private:
        void writeSetting (int kind, int value);

        CtvrJCantorelImportOverlay& overlay;
        CtvrJCantorelColumnLayout layout;
        CtvrJCantorelKeySelectorBox keySelector;
        CtvrJCantorelPageableListBox scaleList;
        CtvrJCantorelInputPropertiesBox inputProperties;

        JUCE_DECLARE_NON_COPYABLE (WidgetContainer)
    };

    // The host is the main interface component; its toolbar pulses when the overlay closes.
    CtvrJCantorelImportOverlay (CtvrJHarmonizationManager& harmonizationManager, juce::UndoManager& undoManager,
                                CtvrJCantorelOverlayHost& mainInterface);

    // Set by the main interface component just before it shows the overlay.
    void setImportTime (double seconds) noexcept { importTime = seconds; }
    double getImportTime() const noexcept { return importTime; }
    // The melody controller covering the import (looked up a little after its start), or null.
    CtvrJHarmonizerMainControllerBase* findController() const;

    WidgetContainer& getWidgetContainer() noexcept { return *widgets; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    juce::Label& getHintLabel() noexcept { return *hint; }

private:
    CtvrJHarmonizationManager& harmonizationManager;
    juce::UndoManager& undoManager;
    CtvrJCantorelOverlayHost& mainInterface;
    double importTime = 0.0;
    juce::Label* hint = nullptr;          // owned as an item
    WidgetContainer* widgets = nullptr;   // owned as an item

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelImportOverlay)
};
