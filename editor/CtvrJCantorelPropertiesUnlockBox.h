// The Properties tab's edit guard: a short explanation and a padlock button. The lock closes
// whenever the box is shown or hidden; every change of the lock reaches listeners as a change
// message.
#pragma once

#include "editor/CtvrJCantorelSliderLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CtvrJCantorelPropertiesUnlockBox : public juce::Component,
                                         public juce::ChangeBroadcaster,
                                         public juce::Button::Listener
{
public:
    static const char* const explanation;

    CtvrJCantorelPropertiesUnlockBox();
    ~CtvrJCantorelPropertiesUnlockBox() override;

    virtual bool isUnlocked() const;
    // A lock while locked changes nothing and says nothing.
    virtual void lock();

    void buttonClicked (juce::Button*) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;

    juce::Label& getLabel() noexcept { return label; }
    juce::ImageButton& getUnlockButton() noexcept { return unlockButton; }

private:
    // First, so that it outlives the children that draw with it.
    std::unique_ptr<CtvrJCantorelSliderLookAndFeel> look;
    juce::Label label;
    juce::ImageButton unlockButton { "unlock" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtvrJCantorelPropertiesUnlockBox)
};
