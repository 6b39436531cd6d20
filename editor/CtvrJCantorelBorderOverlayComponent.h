// A soft inner shadow and rounded white corners over the panel it covers. It always covers its
// whole parent, stays on top and lets every click through.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCantorelBorderOverlayComponent : public juce::Component
{
public:
    static constexpr int shadowWidth = 10;
    static constexpr float edgeAlpha = 0.15f;

    CtvrJCantorelBorderOverlayComponent();

    void paint (juce::Graphics&) override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;

private:
    void coverParent();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelBorderOverlayComponent)
};
