// The Harmony Settings tab's widget for the "MIDI input" mode: a socket that lights while the
// last MIDI message the harmonization manager passed on was a note-on.
#pragma once

#include "editor/CtvrJCantorelSliderLookAndFeel.h"
#include "engine/CtvrJMidiBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CtvrJCantorelHarmonizationSettingsTab;

class CtvrJCantorelMidiInputBox : public juce::Component,
                                  public CtvrJMidiListener
{
public:
    explicit CtvrJCantorelMidiInputBox (CtvrJCantorelHarmonizationSettingsTab* tab);
    ~CtvrJCantorelMidiInputBox() override;

    // Message thread only (the broadcaster posts its messages there).
    void handleMidiMessage (const juce::MidiMessage& message, void* sender) override;

    void resized() override;

    juce::ImageButton& getActivityButton() noexcept { return activity; }
    bool isLit() const { return activity.getToggleState(); }
    CtvrJCantorelHarmonizationSettingsTab* getTab() const noexcept { return tab; }

private:
    CtvrJCantorelHarmonizationSettingsTab* tab;
    CtvrJCantorelSliderLookAndFeel look;
    juce::ImageButton activity { "midi activity" };

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelMidiInputBox)
};
