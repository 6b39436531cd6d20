/*
 * Shows MIDI activity as a socket picture. Each message from the broadcaster sets the image
 * button's toggle state, and resized makes the button fill the box.
 */
#include "editor/CtvrJCantorelMidiInputBox.h"

#include "editor/EmbeddedPictures.h"

CtvrJCantorelMidiInputBox::CtvrJCantorelMidiInputBox (CtvrJCantorelHarmonizationSettingsTab* owner)
    : tab (owner)
{
    setLookAndFeel (&look);

    const auto light = getEmbeddedPicture ("din-socket-light.svg");
    const auto dark = getEmbeddedPicture ("din-socket-dark.svg");
    // Normal and hover show the light socket; a toggled-on button shows its down image, the dark
    // socket.
    activity.setImages (true, false, true,
                        light, 1.0f, juce::Colours::transparentBlack,
                        light, 1.0f, juce::Colours::transparentBlack,
                        dark, 1.0f, juce::Colours::transparentBlack,
                        0.0f);
    addAndMakeVisible (activity);
}

CtvrJCantorelMidiInputBox::~CtvrJCantorelMidiInputBox()
{
    // Detaches the member look before it is destroyed.
    setLookAndFeel (nullptr);
}

void CtvrJCantorelMidiInputBox::handleMidiMessage (const juce::MidiMessage& message, void*)
{
    // A note-on of velocity 0 is a note-off.
    activity.setToggleState (message.isNoteOn (false), juce::dontSendNotification);
}

void CtvrJCantorelMidiInputBox::resized()
{
    activity.setBounds (getLocalBounds());
}
