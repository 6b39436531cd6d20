/*
 * Shows standard pitch in Hz and tempo in BPM as two text fields bound to a melody controller.
 * Each edit, by keystroke or Return, parses the field as a float, writes it to the controller and
 * rewrites both fields from the controller's values. A private look and feel sets the editors'
 * colours, rounded background and outline, its tick box and an idle caret. Each field also gets a
 * desktop overlay, which the destructor must destroy before the look and feel goes.
 */
#include "editor/CtvrJCantorelInputPropertiesBox.h"

#include "editor/CtvrJIdleCaret.h"
#include "editor/LookHelpers.h"
#include "editor/PanelDrawing.h"
#include "engine/CtvrJHarmonizerMainControllerBase.h"

namespace
{
// These three colours are used for every drawing in this box.
const juce::Colour boxColour = getLookColourSlate();
const juce::Colour darkColour = getLookColourDeepSlate();
const juce::Colour lineColour = getLookColourNight();
} // namespace

//==============================================================================
CtvrJCantorelInputPropertiesBox::EditorLookAndFeel::EditorLookAndFeel()
{
    setColour (juce::Label::textColourId, darkColour);
    setColour (juce::TextEditor::textColourId, juce::Colours::white);
    setColour (juce::TextEditor::highlightedTextColourId, lineColour);
    setColour (juce::TextEditor::highlightColourId, boxColour);
    // A transparent focus outline means a focused field draws no extra frame over
    // drawTextEditorOutline's line.
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ToggleButton::textColourId, darkColour);
}

void CtvrJCantorelInputPropertiesBox::EditorLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                                                   juce::TextEditor&)
{
    // The box colour fills the corners, and the dark rounded body sits 1.5 px inside with a 3 px
    // radius.
    g.fillAll (boxColour);
    g.setColour (darkColour);
    g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (1.5f), 3.0f);
}

void CtvrJCantorelInputPropertiesBox::EditorLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                                                juce::TextEditor&)
{
    g.setColour (lineColour);
    g.drawRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (1.5f), 3.0f, 1.0f);
}

// Drawn on a 9 x 9 grid scaled onto the area JUCE gives.
juce::CaretComponent* CtvrJCantorelInputPropertiesBox::EditorLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    return new CtvrJIdleCaret (keyFocusOwner);
}

void CtvrJCantorelInputPropertiesBox::EditorLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y,
                                                                      float w, float h, bool ticked, bool, bool, bool)
{
    // Line widths are grid units too: the whole drawing scales.
    juce::Graphics::ScopedSaveState state (g);
    // Scaling comes before translating, so x and y stay in pixels: with w = h = 18 one grid unit
    // is 2 px, and the 6-unit box becomes 12 px.
    g.addTransform (juce::AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y));

    g.setColour (boxColour);
    // The box starts at y = 2, which leaves room for the tick's end at y = 0 above it.
    g.fillRoundedRectangle (0.0f, 2.0f, 6.0f, 6.0f, 1.0f);
    g.setColour (darkColour);
    g.drawRoundedRectangle (0.0f, 2.0f, 6.0f, 6.0f, 1.0f, 0.9f);

    if (ticked)
    {
        juce::Path tick;
        tick.startNewSubPath (1.5f, 3.0f);
        tick.lineTo (3.0f, 6.0f);
        tick.lineTo (6.0f, 0.0f);
        g.strokePath (tick, juce::PathStrokeType (2.5f));
    }
}

//==============================================================================
CtvrJCantorelInputPropertiesBox::CtvrJCantorelInputPropertiesBox()
    : editorLook (std::make_unique<EditorLookAndFeel>())
{
    // Set on the whole box, so the labels and fields draw with it unless they have their own look.
    setLookAndFeel (editorLook.get());

    const auto font = getArialFont (10);
    for (auto* label : { &standardPitchLabel, &hzLabel, &tempoLabel, &bpmLabel })
    {
        label->setFont (font);
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }
    for (auto* field : { &standardPitchField, &tempoField })
    {
        field->setFont (font);
        field->addListener (this);
        addAndMakeVisible (field);
    }

    // Each overlay wraps one field; their editors are added hidden with addChildComponent.
    standardPitchOverlay = std::make_unique<tvrControllableToolbox::TextEditorDesktopOverlay> ("tuningFreq", standardPitchField);
    tempoOverlay = std::make_unique<tvrControllableToolbox::TextEditorDesktopOverlay> ("tempoBPM", tempoField);
    addChildComponent (standardPitchOverlay->getTextEditor());
    addChildComponent (tempoOverlay->getTextEditor());
}

CtvrJCantorelInputPropertiesBox::~CtvrJCantorelInputPropertiesBox()
{
    // The pop-ups copy the fields' look: they go before it does.
    standardPitchOverlay.reset();
    tempoOverlay.reset();
    for (auto* field : { &standardPitchField, &tempoField })
        field->removeListener (this);
    // The look must be detached before the editorLook member is destroyed after this body, or the
    // component would still point at a deleted look and feel.
    setLookAndFeel (nullptr);
}

void CtvrJCantorelInputPropertiesBox::setController (CtvrJHarmonizerMainControllerBase* newController)
{
    // Null is accepted; showControllerValues then leaves the fields' text untouched.
    controller = newController;
    showControllerValues();
}

void CtvrJCantorelInputPropertiesBox::showControllerValues()
{
    if (controller == nullptr)
        return;
    // Two decimals, so 440 shows as "440.00"; false stops setText from sending a text-changed
    // message, which would call textEditorTextChanged and write the value back again.
    standardPitchField.setText (juce::String (controller->getFloatSetting (standardPitchKind), 2), false);
    tempoField.setText (juce::String (controller->getFloatSetting (tempoKind), 2), false);
}

void CtvrJCantorelInputPropertiesBox::setEditable (bool editable)
{
    standardPitchField.setEnabled (editable);
    tempoField.setEnabled (editable);
}

void CtvrJCantorelInputPropertiesBox::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    if (controller == nullptr)
        return;
    // Any other editor gives -1 and is ignored.
    const int kind = &field == &standardPitchField ? standardPitchKind : &field == &tempoField ? tempoKind : -1;
    if (kind < 0)
        return;
    // JUCE's getFloatValue reads text that is not a number as 0; the fields are then rewritten
    // from what the controller holds.
    controller->setFloatSetting (kind, field.getText().getFloatValue());
    showControllerValues();
}

void CtvrJCantorelInputPropertiesBox::textEditorTextChanged (juce::TextEditor& field)
{
    // Every keystroke is written at once, the same as pressing Return.
    textEditorReturnKeyPressed (field);
}

void CtvrJCantorelInputPropertiesBox::paint (juce::Graphics& g)
{
    fillBoxBackground (g, getLocalBounds());
    drawBoxOutline (g, getLocalBounds());
}

void CtvrJCantorelInputPropertiesBox::resized()
{
    // Fixed pixel layout: each unit label starts at x = 79, right where its 48 px field ends (31 +
    // 48).
    standardPitchLabel.setBounds (25, 22, 110, 24);
    standardPitchField.setBounds (31, 46, 48, 22);
    hzLabel.setBounds (79, 46, 60, 22);
    tempoLabel.setBounds (25, 78, 110, 24);
    tempoField.setBounds (31, 102, 48, 22);
    bpmLabel.setBounds (79, 102, 60, 22);
}
