// A one-octave keyboard, C at the top, on which the user picks a key (pitch class 0..11).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCantorelKeySelectorBox : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual void keySelectionChanged (CtvrJCantorelKeySelectorBox*) = 0;

    protected:
        // Listeners are never deleted through this interface.
        ~Listener() = default;
    };

    CtvrJCantorelKeySelectorBox();
    ~CtvrJCantorelKeySelectorBox() override;

    // When false the keyboard ignores the mouse; it still shows the key its owner selects.
    bool interactive = true;

    void addListener (Listener*);
    void removeListener (Listener*);

    int getSelectedKey() const noexcept { return selectedKey; }
    void setSelectedKey (int key, bool notify);

    int getHoveredKey() const noexcept { return hoveredKey; }
    // Index = pitch class.
    const juce::Array<juce::Rectangle<int>>& getKeyAreas() const noexcept { return keyAreas; }
    // The key under the point (black keys first, as they lie over the white ones), or -1.
    int keyAt (juce::Point<int> position) const;

    static const char* const keyNames[12];

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Array<juce::Rectangle<int>> keyAreas;
    int hoveredKey = -1;
    int selectedKey = -1;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelKeySelectorBox)
};
