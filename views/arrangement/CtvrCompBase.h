// Plain component base of the timeline widgets: subclasses build their children in
// createChildComponents, and the base deletes whatever children are left when it goes.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrCompBase : public juce::Component
{
public:
    explicit CtvrCompBase (const juce::String& name = {}) : juce::Component (name) {}
    ~CtvrCompBase() override { deleteAllChildren(); }

    virtual bool createChildComponents() { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrCompBase)
};
