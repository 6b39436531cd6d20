// The lower panel's own small tab control: a 19-pixel strip of 160-pixel text tabs, the last
// tab drawn as a narrow icon tab at the right end, and the tabs' contents below it.
#pragma once

#include "resources/CtvrJContextInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCantorelSettingsTabContainer : public juce::Component
{
public:
    class TabButton : public juce::Component
    {
    public:
        TabButton (const juce::String& name, int index, CtvrJCantorelSettingsTabContainer& container);

        int getIndex() const noexcept { return index; }

        void mouseDown (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        const int index;
        CtvrJCantorelSettingsTabContainer& container;
        juce::Image icon;
        // From the enter and exit events, as JUCE's buttons keep it.
        bool mouseIsOver = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabButton)
    };

    static constexpr int tabStripHeight = 19;
    static constexpr int textTabWidth = 160;
    static constexpr int iconTabWidth = 30;

    CtvrJCantorelSettingsTabContainer();
    ~CtvrJCantorelSettingsTabContainer() override;

    // Takes ownership of the content; the first tab's content shows from the start.
    void addTab (const juce::String& name, juce::Component* content, const juce::String& hoverText);

    // Shows only the content at that index; an index past the last tab shows none.
    void showTab (int index);

    int getCurrentIndex() const noexcept { return currentIndex; }
    int getNumTabs() const noexcept { return tabButtons.size(); }
    TabButton* getTabButton (int index) const noexcept { return tabButtons[index]; }
    juce::Component* getTabContent (int index) const noexcept { return tabContents[index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::OwnedArray<TabButton> tabButtons;
    juce::OwnedArray<juce::Component> tabContents;
    int currentIndex = 0;
    CtvrJContextInfo hoverTexts; // last, so it goes first


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelSettingsTabContainer)
};
