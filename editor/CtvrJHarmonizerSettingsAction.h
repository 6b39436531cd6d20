// The undoable change of one harmony setting of one harmonized region.
//
// A melody deleted outside the undo history deletes its region's settings object while actions
// for it still wait in the history. So the action keeps the object's identifier and finds it
// again through the harmonization manager on every perform and undo; when it is gone both answer
// false (the undo manager then keeps nothing of a failed perform, and drops its history after a
// failed undo).
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class CtvrJHarmonizationManager;
class CtvrJHarmonizerSubCtrlBase;
class ItvrJHarmonizerSettingsComponent;

class CtvrJHarmonizerSettingsAction : public juce::UndoableAction
{
public:
    // The value passes through a float, so an int setting receives it truncated. The old value is
    // read from the settings object now.
    CtvrJHarmonizerSettingsAction (ItvrJHarmonizerSettingsComponent* owner, CtvrJHarmonizationManager* manager,
                                   CtvrJHarmonizerSubCtrlBase* settings, int settingId, float newValue,
                                   bool isIntSetting, bool refreshOnPerform);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 16; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

    int getSettingId() const noexcept { return settingId; }
    int getNewIntValue() const noexcept { return newIntValue; }
    int getOldIntValue() const noexcept { return oldIntValue; }
    float getNewFloatValue() const noexcept { return newFloatValue; }
    float getOldFloatValue() const noexcept { return oldFloatValue; }

    // The settings object with that identifier among the manager's regions; null when none.
    static CtvrJHarmonizerSubCtrlBase* findSettings (CtvrJHarmonizationManager* manager, const juce::String& uuidText);

private:
    CtvrJHarmonizerSubCtrlBase* findSettings() const;
    void write (CtvrJHarmonizerSubCtrlBase& settings, bool newValue);

    ItvrJHarmonizerSettingsComponent* owner;
    CtvrJHarmonizationManager* manager;
    juce::String settingsUuid;
    int settingId;
    int newIntValue = 0, oldIntValue = 0;
    float newFloatValue = 0.0f, oldFloatValue = 0.0f;
    bool isIntSetting;
    bool refreshOnPerform;

    JUCE_DECLARE_NON_COPYABLE (CtvrJHarmonizerSettingsAction)
};
