// The main interface component as command target: the command table, the menus and the dialogs.
#include "editor/CtvrJCantorelUIComponent.h"

juce::ApplicationCommandTarget* CtvrJCantorelUIComponent::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void CtvrJCantorelUIComponent::getAllCommands (juce::Array<juce::CommandID>&)
{
}

void CtvrJCantorelUIComponent::getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&)
{
}

bool CtvrJCantorelUIComponent::perform (const InvocationInfo&)
{
    return false;
}

juce::PopupMenu CtvrJCantorelUIComponent::createEditMenu()
{
    return {};
}

juce::PopupMenu CtvrJCantorelUIComponent::createHelpMenu()
{
    return {};
}

void CtvrJCantorelUIComponent::showEditMenu()
{
}

void CtvrJCantorelUIComponent::showHelpMenu()
{
}

void CtvrJCantorelUIComponent::showLoadDialog()
{
}

void CtvrJCantorelUIComponent::showCollectDialog()
{
}

void CtvrJCantorelUIComponent::openManual()
{
}

void CtvrJCantorelUIComponent::togglePlayback()
{
}

std::unique_ptr<juce::FileChooser> CtvrJCantorelUIComponent::makeFileChooser (const juce::String&, const juce::String&)
{
    return {};
}
