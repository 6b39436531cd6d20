// What a harmony settings action calls back on the panel that made it.
#pragma once

class CtvrJHarmonizerSubCtrlBase;

class ItvrJHarmonizerSettingsComponent
{
public:
    // Harmonizes the region again with its settings (null: the panel's own settings object).
    virtual void harmonizerSettingsChanged (CtvrJHarmonizerSubCtrlBase* settings) = 0;
    // Sets every widget from the panel's settings object.
    virtual void refreshFromSettings() = 0;

protected:
    // Panels are never deleted through this interface.
    ~ItvrJHarmonizerSettingsComponent() = default;
};
