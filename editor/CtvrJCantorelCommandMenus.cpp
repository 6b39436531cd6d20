/*
 * Builds popup menus of command items and opens them asynchronously. Each item takes its name, key
 * and enabled or ticked state from the command manager when the menu is built, so the menus show
 * the state of that moment. showAt takes the menu by value and hands that copy to the asynchronous
 * show.
 */
#include "editor/CtvrJCantorelCommandMenus.h"

#include "editor/CtvrJCantorelUIComponent.h"

namespace
{
using UI = CtvrJCantorelUIComponent;
} // namespace

juce::PopupMenu CtvrJCantorelCommandMenus::createEditMenu (juce::ApplicationCommandManager& commandManager)
{
    juce::PopupMenu menu;
    menu.addCommandItem (&commandManager, UI::undoCommand);
    menu.addCommandItem (&commandManager, UI::redoCommand);
    menu.addSeparator();
    menu.addCommandItem (&commandManager, UI::viewsFollowTransportCommand);
    menu.addSeparator();
    menu.addCommandItem (&commandManager, UI::selectAllCommand);
    menu.addCommandItem (&commandManager, UI::copyCommand);
    menu.addCommandItem (&commandManager, UI::cutCommand);
    menu.addCommandItem (&commandManager, UI::pasteCommand);
    return menu;
}

juce::PopupMenu CtvrJCantorelCommandMenus::createExportMenu (juce::ApplicationCommandManager& commandManager)
{
    juce::PopupMenu menu;
    // This loop relies on the audio export ids running consecutively from all voices to green.
    // Reordering those ids would change this menu.
    for (int id = UI::exportAllVoicesCommand; id <= UI::exportGreenVoiceCommand; ++id)
        menu.addCommandItem (&commandManager, id);
    menu.addSeparator();
    // The MIDI exports and the chords form a second consecutive id range.
    for (int id = UI::exportMidiAllVoicesCommand; id <= UI::exportChordsCommand; ++id)
        menu.addCommandItem (&commandManager, id);
    menu.addSeparator();
    menu.addCommandItem (&commandManager, UI::collectCommand);
    return menu;
}

juce::PopupMenu CtvrJCantorelCommandMenus::createHelpMenu (juce::ApplicationCommandManager& commandManager)
{
    juce::PopupMenu menu;
    menu.addCommandItem (&commandManager, UI::tutorialCommand);
    menu.addCommandItem (&commandManager, UI::manualCommand);
    menu.addCommandItem (&commandManager, UI::aboutCommand);
    return menu;
}

void CtvrJCantorelCommandMenus::showAt (juce::PopupMenu menu, juce::Component* button, juce::Component& fallback)
{
    auto options = juce::PopupMenu::Options();
    // The button's screen area places the menu beside the button. Without a button, the menu is
    // attached to the fallback component instead.
    if (button != nullptr)
        options = options.withTargetScreenArea (button->getScreenBounds());
    else
        options = options.withTargetComponent (&fallback);
    menu.showMenuAsync (options);
}
