// Hover help: components register one-line texts that the nearest containing ancestor's info
// display shows while the mouse is over them.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJContextInfo
{
public:
    // The display that shows the texts (the toolbar's hover-text area).
    class InfoComponent
    {
    public:
        virtual ~InfoComponent() = default;
        // Shows the text for the source; milliseconds <= 0 means until hidden.
        virtual void showInfo (juce::Component* source, const juce::String& text, int milliseconds) = 0;
        virtual void hideInfo (juce::Component* source) = 0;
    };

    // An ancestor that owns an info display.
    class ContainingComponent
    {
    public:
        virtual ~ContainingComponent() = default;
        virtual InfoComponent* getInfoComponent() = 0;
    };

    // Shows its text while the mouse is over its component or any of its children. It holds a
    // safe pointer to the component and unregisters itself when it dies, so either the component
    // or the registry may go first.
    class HoverListener : public juce::MouseListener
    {
    public:
        HoverListener (juce::Component* component, const juce::String& text);
        ~HoverListener() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

        juce::Component* getComponent() const noexcept { return component.getComponent(); }
        const juce::String& getText() const noexcept { return text; }

    private:
        juce::Component::SafePointer<juce::Component> component;
        juce::String text;

        JUCE_DECLARE_NON_COPYABLE (HoverListener)
    };

    CtvrJContextInfo() = default;
    ~CtvrJContextInfo();

    // Registers the text for the component (and everything inside it).
    void addHoverText (juce::Component* component, const juce::String& text);

    // The info display of the first ancestor (the component itself excluded) that is a
    // containing component; null when there is none.
    static InfoComponent* findInfoComponent (juce::Component* component);

    // Shows the text on the component's info display, when there is one.
    static void showInfo (juce::Component* component, const juce::String& text, int milliseconds);

    int getNumHoverTexts() const noexcept { return listeners.size(); }

private:
    juce::OwnedArray<HoverListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (CtvrJContextInfo)
};
