// A titled frame around one content component. With a bar height above 0 it draws a title
// bar; when collapsible, a release in the bar's left square or a double click on the bar
// toggles the collapsed flag and sends a change message.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCollapsibleContainer : public juce::Component,
                                  public juce::ChangeBroadcaster
{
public:
    CtvrJCollapsibleContainer (const juce::String& name, int barHeight, float contentHeight, bool collapsible);
    ~CtvrJCollapsibleContainer() override;

    // The container owns the content; the old one is deleted or only removed.
    void setContentComponent (juce::Component* component, bool deleteOld, bool relayout);
    juce::Component* getContentComponent() const noexcept { return content; }

    bool isCollapsed() const noexcept { return collapsed; }
    bool isCollapsible() const noexcept { return collapsible; }
    int getBarHeight() const noexcept { return barHeight; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    juce::Colour ownColour (const char* key) const;

    juce::Component* content = nullptr;
    juce::String name;
    int barHeight;
    int contentHeight;
    bool collapsed = false;
    bool collapsible;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCollapsibleContainer)
};
