// The arrangement panel's view tabs: JUCE's tabbed component that also broadcasts every tab
// change, so that the toolbar's stand-in tab buttons and the interface component follow it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJcantorelTabbedComponent : public juce::TabbedComponent,
                                     public juce::ChangeBroadcaster
{
public:
    explicit CtvrJcantorelTabbedComponent (juce::TabbedButtonBar::Orientation orientation = juce::TabbedButtonBar::TabsAtTop);
    ~CtvrJcantorelTabbedComponent() override;

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJcantorelTabbedComponent)
};
