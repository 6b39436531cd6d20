#include "editor/CtvrJCantorelBorderOverlayComponent.h"

CtvrJCantorelBorderOverlayComponent::CtvrJCantorelBorderOverlayComponent()
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

void CtvrJCantorelBorderOverlayComponent::parentHierarchyChanged()
{
    coverParent();
}

void CtvrJCantorelBorderOverlayComponent::parentSizeChanged()
{
    coverParent();
}

void CtvrJCantorelBorderOverlayComponent::coverParent()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void CtvrJCantorelBorderOverlayComponent::paint (juce::Graphics&)
{
}
