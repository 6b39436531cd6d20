// Stacks exactly two children: the upper one takes the remaining height, the lower one a fixed
// height; a small button in the gap between them shows or hides the lower one, animated.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCollapsibleSplitComponent : public juce::Component,
                                       public juce::ChangeListener
{
public:
    CtvrJCollapsibleSplitComponent() = default;
    ~CtvrJCollapsibleSplitComponent() override;

    // Nothing unless there are exactly two children.
    void layoutPanels (bool animate);

    bool isLowerShown() const noexcept { return lowerShown; }
    juce::Rectangle<float> getButtonBounds() const noexcept { return button; }
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }

    void resized() override { layoutPanels (false); }
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    bool lowerShown = true;
    int gap = 20;
    int lowerHeight = 220;
    juce::ComponentAnimator animator;
    bool hover = false;
    juce::Rectangle<float> button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCollapsibleSplitComponent)
};
