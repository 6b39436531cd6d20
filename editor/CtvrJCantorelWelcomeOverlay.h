// Greets the user and offers the tutorial slide show (the "tutorial" command).
#pragma once

#include "editor/CtvrJCantorelOverlay.h"

class CtvrJCantorelWelcomeOverlay : public CtvrJCantorelOverlay
{
public:
    static constexpr int tutorialCommandId = 8221;

    explicit CtvrJCantorelWelcomeOverlay (juce::ApplicationCommandManager& commandManager);

    StyledButton& getIntroductionButton() noexcept { return *introductionButton; }

private:
    StyledButton* introductionButton = nullptr; // owned as an item

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelWelcomeOverlay)
};
