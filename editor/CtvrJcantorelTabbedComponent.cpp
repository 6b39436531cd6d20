/*
 * Notifies change listeners on every tab switch by forwarding the tabbed component's tab-change
 * callback as a change message.
 */
#include "editor/CtvrJcantorelTabbedComponent.h"

CtvrJcantorelTabbedComponent::CtvrJcantorelTabbedComponent (juce::TabbedButtonBar::Orientation orientation)
    : juce::TabbedComponent (orientation)
{
}

CtvrJcantorelTabbedComponent::~CtvrJcantorelTabbedComponent() = default;

void CtvrJcantorelTabbedComponent::currentTabChanged (int, const juce::String&)
{
    sendChangeMessage();
}
