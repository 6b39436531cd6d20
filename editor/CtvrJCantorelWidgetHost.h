// What the widget bindings need of the main interface component: the Mixer and Voice Control
// tabs it holds, and its listener for the voices' detail changes (it redraws the timeline views,
// which show the moved notes).
#pragma once

#include <juce_events/juce_events.h>

class CtvrJCantorelVolumeSettingsTab;
class CtvrJCantorelDetailSettingsTab;

class CtvrJCantorelWidgetHost
{
public:
    virtual ~CtvrJCantorelWidgetHost() = default;

    virtual CtvrJCantorelVolumeSettingsTab& getVolumeSettingsTab() = 0;
    virtual CtvrJCantorelDetailSettingsTab& getDetailSettingsTab() = 0;
    // May be null.
    virtual juce::ChangeListener* getDetailChangeListener() = 0;
};
