/*
 * Makes one int or float harmony setting change undoable. The constructor snapshots the old value
 * and the settings object's uuid. perform and undo each look the object up again by that uuid
 * across every main controller of the manager, write the new or old value through write, and then
 * refresh the owning component.
 */
#include "editor/CtvrJHarmonizerSettingsAction.h"

#include "editor/ItvrJHarmonizerSettingsComponent.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"
#include "engine/CtvrJHarmonizerSubCtrlBase.h"

CtvrJHarmonizerSettingsAction::CtvrJHarmonizerSettingsAction (ItvrJHarmonizerSettingsComponent* ownerToUse,
                                                              CtvrJHarmonizationManager* managerToUse,
                                                              CtvrJHarmonizerSubCtrlBase* settings, int id, float newValue,
                                                              bool isInt, bool refresh)
    : owner (ownerToUse), manager (managerToUse), settingId (id), newFloatValue (newValue), isIntSetting (isInt),
      refreshOnPerform (refresh)
{
    // A C++ cast truncates toward zero: 2.7f becomes 2 and -2.7f becomes -2.
    newIntValue = (int) newFloatValue;

    // With no settings object, the uuid stays empty, so findSettings returns null and both perform
    // and undo return false.
    if (settings == nullptr)
        return;

    settingsUuid = settings->getUuidString();
    if (isIntSetting)
        oldIntValue = settings->getInt (settingId);
    else
        oldFloatValue = settings->getFloat (settingId);
}

CtvrJHarmonizerSubCtrlBase* CtvrJHarmonizerSettingsAction::findSettings (CtvrJHarmonizationManager* manager,
                                                                         const juce::String& uuidText)
{
    if (manager == nullptr || uuidText.isEmpty())
        return nullptr;

    // Searches the controllers in index order, skipping null ones; the first match wins.
    for (int i = 0; i < manager->getNumMainControllers(); ++i)
        if (auto* controller = manager->getMainController (i))
            if (auto* sub = controller->findSubControllerByUuid (uuidText))
                return sub;

    return nullptr;
}

CtvrJHarmonizerSubCtrlBase* CtvrJHarmonizerSettingsAction::findSettings() const
{
    return findSettings (manager, settingsUuid);
}

void CtvrJHarmonizerSettingsAction::write (CtvrJHarmonizerSubCtrlBase& settings, bool newValue)
{
    // newValue chooses which snapshot is written: true for perform, false for undo.
    if (isIntSetting)
        settings.setInt (settingId, newValue ? newIntValue : oldIntValue);
    else
        settings.setFloat (settingId, newValue ? newFloatValue : oldFloatValue);
}

bool CtvrJHarmonizerSettingsAction::perform()
{
    auto* settings = findSettings();
    if (settings == nullptr)
        return false;

    write (*settings, true);

    // perform refreshes the owner only when refreshOnPerform was asked for.
    if (refreshOnPerform && owner != nullptr)
    {
        owner->harmonizerSettingsChanged (settings);
        owner->refreshFromSettings();
    }
    return true;
}

bool CtvrJHarmonizerSettingsAction::undo()
{
    auto* settings = findSettings();
    if (settings == nullptr)
        return false;

    write (*settings, false);

    // Unlike perform, undo refreshes the owner whenever there is one.
    if (owner != nullptr)
    {
        owner->harmonizerSettingsChanged (settings);
        owner->refreshFromSettings();
    }
    return true;
}
