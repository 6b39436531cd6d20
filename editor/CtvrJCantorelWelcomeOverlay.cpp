/*
 * Builds the welcome overlay: a tutorial heading, a short explanation and one button that triggers
 * the tutorial command through the command manager when clicked.
 */
#include "editor/CtvrJCantorelWelcomeOverlay.h"

CtvrJCantorelWelcomeOverlay::CtvrJCantorelWelcomeOverlay (juce::ApplicationCommandManager& commandManager)
    : CtvrJCantorelOverlay ("Close")
{
    setTitle ("Welcome to cantorel 2");
    addHeading ("Tutorial");
    addTextItem ("Watch a short tutorial slideshow about the main features of cantorel 2 by clicking the button below. "
                 "You can access this tutorial at any time from the help menu.",
                 80);
    introductionButton = new StyledButton ("Show introduction now", 350);
    // The final false means the command manager does not generate a tooltip for the button from
    // the command's description.
    introductionButton->setCommandToTrigger (&commandManager, tutorialCommandId, false);
    addItem (introductionButton, 32);
}
