/*
 * Each registered component gets its own HoverListener, which the registry owns. On mouse enter or
 * exit, the listener walks up from its component to the first ancestor that is a
 * ContainingComponent and asks that ancestor's info display to show or hide the text.
 */
#include "resources/CtvrJContextInfo.h"

CtvrJContextInfo::HoverListener::HoverListener (juce::Component* c, const juce::String& t)
    : component (c), text (t)
{
}

CtvrJContextInfo::HoverListener::~HoverListener()
{
    // A component that is already deleted leaves the safe pointer null, so there is nothing to
    // unregister from.
    if (auto* c = component.getComponent())
        c->removeMouseListener (this);
}

void CtvrJContextInfo::HoverListener::mouseEnter (const juce::MouseEvent&)
{
    auto* c = component.getComponent();
    // Both enter and exit are ignored while the component is disabled.
    if (c != nullptr && c->isEnabled())
        if (auto* info = findInfoComponent (c))
            info->showInfo (c, text, -1);
}

void CtvrJContextInfo::HoverListener::mouseExit (const juce::MouseEvent&)
{
    auto* c = component.getComponent();
    if (c != nullptr && c->isEnabled())
        if (auto* info = findInfoComponent (c))
            info->hideInfo (c);
}

CtvrJContextInfo::~CtvrJContextInfo()
{
    // Last registered first.
    for (int i = listeners.size(); --i >= 0;)
        listeners.remove (i);
}

void CtvrJContextInfo::addHoverText (juce::Component* component, const juce::String& text)
{
    // A null component is ignored and adds nothing to getNumHoverTexts.
    if (component == nullptr)
        return;
    // Registering the same component twice adds a second listener, and both react to the mouse.
    auto* listener = listeners.add (new HoverListener (component, text));
    component->addMouseListener (listener, true);
}

CtvrJContextInfo::InfoComponent* CtvrJContextInfo::findInfoComponent (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;
    // The search starts at the parent, so a component that is itself a ContainingComponent still
    // uses an ancestor's display.
    for (auto* c = component->getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* containing = dynamic_cast<ContainingComponent*> (c))
            return containing->getInfoComponent();
    return nullptr;
}

void CtvrJContextInfo::showInfo (juce::Component* component, const juce::String& text, int milliseconds)
{
    // Static, so it needs no registry instance and does nothing when the component has no
    // containing ancestor.
    if (auto* info = findInfoComponent (component))
        info->showInfo (component, text, milliseconds);
}
