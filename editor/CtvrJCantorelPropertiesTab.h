// The Properties settings tab: key, scale, standard pitch and original tempo of the melody under
// the editor's time range. The editors stay read-only until the unlock box is unlocked, and lock
// again whenever the tab or the box is shown or hidden. Edits go straight to the melody's
// controller, without an undo step.
#pragma once

#include "editor/CtvrJCantorelColumnLayout.h"
#include "editor/CtvrJCantorelInputPropertiesBox.h"
#include "editor/CtvrJCantorelKeySelectorBox.h"
#include "editor/CtvrJCantorelPageableListBox.h"
#include "editor/CtvrJCantorelPropertiesUnlockBox.h"

class CtvrJHarmonizationManager;
class CtvrJHarmonizerMainControllerBase;

class CtvrJCantorelPropertiesTab : public juce::Component,
                                   public CtvrJCantorelPageableListBox::Listener,
                                   public CtvrJCantorelKeySelectorBox::Listener,
                                   public juce::ChangeListener
{
public:
    static constexpr int numScales = 13;
    // The list index is the controller's scale.
    static const char* const scaleNames[numScales];
    static const char* const unavailableMessage;

    explicit CtvrJCantorelPropertiesTab (CtvrJHarmonizationManager& harmonizationManager);
    ~CtvrJCantorelPropertiesTab() override;

    // The range the editor works on (seconds; -1 for both while a snapshot is selected).
    void setTimeRange (double start, double end);
    virtual void refresh();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void keySelectionChanged (CtvrJCantorelKeySelectorBox*) override;
    void listSelectionChanged (CtvrJCantorelPageableListBox*) override;
    void visibilityChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    CtvrJHarmonizerMainControllerBase* getController() const noexcept { return controller; }
    CtvrJCantorelPropertiesUnlockBox& getUnlockBox() noexcept { return unlockBox; }
    CtvrJCantorelKeySelectorBox& getKeySelector() noexcept { return keySelector; }
    CtvrJCantorelPageableListBox& getScaleList() noexcept { return scaleList; }
    CtvrJCantorelInputPropertiesBox& getInputProperties() noexcept { return inputProperties; }

private:
    CtvrJHarmonizationManager& harmonizationManager;
    CtvrJHarmonizerMainControllerBase* controller = nullptr;
    CtvrJCantorelColumnLayout layout;
    CtvrJCantorelKeySelectorBox keySelector;
    CtvrJCantorelPageableListBox scaleList;
    CtvrJCantorelInputPropertiesBox inputProperties;
    CtvrJCantorelPropertiesUnlockBox unlockBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelPropertiesTab)
};
