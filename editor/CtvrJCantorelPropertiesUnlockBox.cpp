/*
 * A panel holding an explanation label above a toggling padlock image button. isUnlocked reads the
 * button's toggle state, and any toggle, whether by click or by lock(), reaches buttonClicked and
 * goes out as a change message. lock() runs whenever the box is shown or hidden, so it always
 * reappears locked.
 */
#include "editor/CtvrJCantorelPropertiesUnlockBox.h"

#include "editor/EmbeddedPictures.h"
#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"

const char* const CtvrJCantorelPropertiesUnlockBox::explanation =
    "In order to edit the\noriginal melody\nproperties, click\n the unlock button below.";

CtvrJCantorelPropertiesUnlockBox::CtvrJCantorelPropertiesUnlockBox()
    : look (std::make_unique<CtvrJCantorelSliderLookAndFeel>())
{
    // Applies to the box and every child that has no look of its own.
    setLookAndFeel (look.get());

    label.setText (explanation, juce::dontSendNotification);
    label.setFont (getArialFont (11));
    label.setColour (juce::Label::textColourId, getLookColourNight());
    label.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (label);
    // Spans from (10, 10) to (width - 10, height / 2 + 16), so its bottom edge is where the
    // button's top edge begins.
    juce::RelativeRectangle ("10, 10, parent.width-10, parent.height/2 + 16").applyToComponent (label);

    unlockButton.setClickingTogglesState (true);
    // The normal and hover images are closed padlocks. ImageButton shows the down image while
    // toggled on, so the open padlock marks the unlocked state.
    unlockButton.setImages (true, false, true,
                            getCachedEmbeddedPicture ("padlock-closed-light.svg"), 1.0f, juce::Colours::transparentBlack,
                            getCachedEmbeddedPicture ("padlock-closed-dark.svg"), 1.0f, juce::Colours::transparentBlack,
                            getCachedEmbeddedPicture ("padlock-open-dark.svg"), 1.0f, juce::Colours::transparentBlack,
                            0.0f);
    unlockButton.addListener (this);
    addAndMakeVisible (unlockButton);
    // A 38 by 31 pixel button centred across the width. In a 200-pixel-wide box it spans x 81 to
    // 119.
    juce::RelativeRectangle ("parent.width/2 - 19, parent.height/2 + 16, parent.width/2 + 19, parent.height/2 + 31 + 16")
        .applyToComponent (unlockButton);
}

CtvrJCantorelPropertiesUnlockBox::~CtvrJCantorelPropertiesUnlockBox()
{
    unlockButton.removeListener (this);
    // Detaches the look before the member that owns it is destroyed.
    setLookAndFeel (nullptr);
}

bool CtvrJCantorelPropertiesUnlockBox::isUnlocked() const
{
    return unlockButton.getToggleState();
}

void CtvrJCantorelPropertiesUnlockBox::lock()
{
    // JUCE reports a click only when the state really changes.
    unlockButton.setToggleState (false, juce::sendNotification);
}

void CtvrJCantorelPropertiesUnlockBox::buttonClicked (juce::Button*)
{
    // Listeners receive this asynchronously, as ChangeBroadcaster messages are.
    sendChangeMessage();
}

void CtvrJCantorelPropertiesUnlockBox::visibilityChanged()
{
    lock();
}

void CtvrJCantorelPropertiesUnlockBox::paint (juce::Graphics& g)
{
    fillBoxBackground (g, getLocalBounds());
    drawBoxOutline (g, getLocalBounds());
}
