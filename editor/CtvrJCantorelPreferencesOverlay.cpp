/*
 * Builds the preferences panel: a pitch field with a desktop pop-up editor, two toggles and two
 * labels, all drawn with the input-properties editor look. Each time the overlay becomes visible,
 * the container reloads the values from the mixer manager, and each edit writes straight back to
 * it. When the overlay hides with reopenWelcome set, the welcome overlay is shown again once.
 */
#include "editor/CtvrJCantorelPreferencesOverlay.h"

#include "editor/CtvrJCantorelOverlayHost.h"
#include "editor/CtvrJCantorelWelcomeOverlay.h"
#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"
#include "engine/CtvrJMixerManager.h"

namespace
{
const char* const pitchCharacters = "0123456789";
constexpr int pitchLength = 3;
} // namespace

juce::String CtvrJCantorelPreferencesOverlay::formatPitch (float hz)
{
    // Three decimals are written, then trailing zeros and a bare point are removed: 440 becomes
    // "440.000" and then "440", and 442.5 becomes "442.5". The check keeps a number without a
    // point, such as "400", from losing its zeros.
    auto text = juce::String ((double) hz, 3);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

//==============================================================================
CtvrJCantorelPreferencesOverlay::WidgetContainer::WidgetContainer (CtvrJCantorelPreferencesOverlay& owner)
    : overlay (owner), look (std::make_unique<CtvrJCantorelInputPropertiesBox::EditorLookAndFeel>())
{
    setLookAndFeel (look.get());

    const auto font = getArialFont (10);
    for (auto* label : { &pitchLabel, &hzLabel })
    {
        label->setFont (font);
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }
    pitchField.setFont (font);
    // Only up to three digits are accepted, so only whole hertz values can be typed; the pop-up
    // editor gets the same limits.
    pitchField.setInputRestrictions (pitchLength, pitchCharacters);
    pitchField.addListener (this);
    addAndMakeVisible (pitchField);

    pitchOverlay = std::make_unique<tvrControllableToolbox::TextEditorDesktopOverlay> ("tuningFreq", pitchField);
    pitchOverlay->getTextEditor().setInputRestrictions (pitchLength, pitchCharacters);
    addChildComponent (pitchOverlay->getTextEditor());

    for (auto* toggle : { &compensationToggle, &tempoToggle })
    {
        toggle->addListener (this);
        addAndMakeVisible (toggle);
    }
    // Listening to the overlay lets the values reload each time it is shown.
    overlay.addComponentListener (this);
}

CtvrJCantorelPreferencesOverlay::WidgetContainer::~WidgetContainer()
{
    overlay.removeComponentListener (this);
    // The pop-up copies the field's look: it goes before the look does.
    pitchOverlay.reset();
    pitchField.removeListener (this);
    for (auto* toggle : { &compensationToggle, &tempoToggle })
        toggle->removeListener (this);
    // Detaches the container from the look before the look member is destroyed.
    setLookAndFeel (nullptr);
}

void CtvrJCantorelPreferencesOverlay::WidgetContainer::showPitch()
{
    pitchField.setText (formatPitch (overlay.mixerManager.getTargetTuningFreq()), false);
}

void CtvrJCantorelPreferencesOverlay::WidgetContainer::componentVisibilityChanged (juce::Component& component)
{
    if (&component != &overlay)
        return;

    if (overlay.isVisible())
    {
        showPitch();
        // dontSendNotification keeps buttonClicked from writing the loaded state straight back.
        compensationToggle.setToggleState (overlay.mixerManager.isTargetTuningFreqCompensationEnabled(), juce::dontSendNotification);
        tempoToggle.setToggleState (overlay.mixerManager.isHostTempoSyncEnabled(), juce::dontSendNotification);
        return;
    }

    if (! overlay.reopenWelcome)
        return;
    // Clearing the flag first brings the welcome overlay back only once per setting.
    overlay.reopenWelcome = false;
    auto* welcome = overlay.mainInterface.getWelcomeOverlay();
    // The dynamic_cast yields null when the host is not a Component.
    if (welcome != nullptr)
        welcome->show (dynamic_cast<juce::Component*> (&overlay.mainInterface));
}

void CtvrJCantorelPreferencesOverlay::WidgetContainer::applyStandardPitch()
{
    // Runs on every keystroke. Typing "4" reads as 4, is clamped to 400 and stored; an empty or
    // zero field changes nothing. showPitch then writes the stored pitch back without a change
    // message, so this does not run again.
    const float hz = pitchField.getText().getFloatValue();
    if (hz > 0.0f)
        overlay.mixerManager.setTargetTuningFreq (juce::jlimit (minimumPitch, maximumPitch, hz));
    showPitch();
}

void CtvrJCantorelPreferencesOverlay::WidgetContainer::textEditorTextChanged (juce::TextEditor& field)
{
    if (&field == &pitchField)
        applyStandardPitch();
}

void CtvrJCantorelPreferencesOverlay::WidgetContainer::buttonClicked (juce::Button* clicked)
{
    if (clicked == &compensationToggle)
        overlay.mixerManager.setTargetTuningFreqCompensationEnabled (compensationToggle.getToggleState());
    // Either toggle writes the tempo state, so a click on the compensation toggle also writes the
    // unchanged tempo setting.
    if (clicked == &compensationToggle || clicked == &tempoToggle)
        overlay.mixerManager.setHostTempoSyncEnabled (tempoToggle.getToggleState());
}

void CtvrJCantorelPreferencesOverlay::WidgetContainer::paint (juce::Graphics& g)
{
    fillBoxBackground (g, getLocalBounds());
    drawBoxOutline (g, getLocalBounds());
}

void CtvrJCantorelPreferencesOverlay::WidgetContainer::resized()
{
    pitchLabel.setBounds (10, 10, 150, 20);
    pitchField.setBounds (160, 10, 35, 20);
    hzLabel.setBounds (195, 10, 40, 20);
    compensationToggle.setBounds (235, 10, 250, 20);
    tempoToggle.setBounds (235, 40, 250, 20);
}

//==============================================================================
CtvrJCantorelPreferencesOverlay::CtvrJCantorelPreferencesOverlay (CtvrJMixerManager& mixers, juce::UndoManager& undo,
                                                                  CtvrJCantorelOverlayHost& ui)
    : CtvrJCantorelOverlay ("Close"), mixerManager (mixers), undoManager (undo), mainInterface (ui)
{
    setTitle ("Preferences");
    widgets = new WidgetContainer (*this);
    addItem (widgets, 80);
}
